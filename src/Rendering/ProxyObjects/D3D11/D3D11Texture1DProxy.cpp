#include "Rendering/ProxyObjects/D3D11/D3D11Texture1DProxy.h"

namespace tevra {

void D3D11Texture1DProxy::GetDesc(D3D11_TEXTURE1D_DESC* desc)
{
    const D3D11Texture1DProxyData* textureData = Data();
    if (!textureData) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11Texture1D::GetDesc: the texture has no description.");
        return;
    }
    if (desc) *desc = textureData->desc;
}

}  // namespace tevra
