#include "Rendering/ProxyObjects/D3D11/D3D11StateProxy.h"

namespace tevra {

void D3D11BlendStateProxy::GetDesc(D3D11_BLEND_DESC*)
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11BlendState::GetDesc is not supported: the description is not kept.");
}

}  // namespace tevra
