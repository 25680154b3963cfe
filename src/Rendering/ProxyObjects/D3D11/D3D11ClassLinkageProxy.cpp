#include "Rendering/ProxyObjects/D3D11/D3D11ClassLinkageProxy.h"

namespace tevra {

HRESULT D3D11ClassLinkageProxy::GetClassInstance(LPCSTR, UINT, ID3D11ClassInstance** instance)
{
    if (instance) *instance = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11ClassLinkage::GetClassInstance is not supported.");
    return E_NOTIMPL;
}

HRESULT D3D11ClassLinkageProxy::CreateClassInstance(LPCSTR, UINT, UINT, UINT, UINT, ID3D11ClassInstance** instance)
{
    if (instance) *instance = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11ClassLinkage::CreateClassInstance is not supported.");
    return E_NOTIMPL;
}

}  // namespace tevra
