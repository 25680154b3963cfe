#include "Rendering/DXGI/DXGIFactory1Proxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/DXGIAdapter1Proxy.h"

#include <dxgi1_2.h>

namespace tevra {

HRESULT DXGIFactory1Proxy::Create(void** factory)
{
    return HandOut(MakeGlobalProxy<DXGIFactory1Proxy>(), factory);
}

HRESULT DXGIFactory1Proxy::QueryOtherInterface(REFIID interfaceId, void** object)
{
    *object = nullptr;
    // Games probe for the newer factories and fall back; that is no fault.
    if (interfaceId == __uuidof(IDXGIFactory2) || interfaceId == __uuidof(IDXGIDisplayControl)) return E_NOINTERFACE;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIFactory1::QueryInterface: the interface is not supported.");
    return E_NOINTERFACE;
}

HRESULT DXGIFactory1Proxy::GetParent(REFIID, void** parent)
{
    if (parent) *parent = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIFactory1::GetParent is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIFactory1Proxy::EnumAdapters(UINT index, IDXGIAdapter** adapter)
{
    if (!adapter) return DXGI_ERROR_INVALID_CALL;
    *adapter = nullptr;
    if (index != 0) return DXGI_ERROR_NOT_FOUND;
    return DXGIAdapter1Proxy::Create(reinterpret_cast<void**>(adapter));
}

HRESULT DXGIFactory1Proxy::EnumAdapters1(UINT index, IDXGIAdapter1** adapter)
{
    if (!adapter) return DXGI_ERROR_INVALID_CALL;
    *adapter = nullptr;
    if (index != 0) return DXGI_ERROR_NOT_FOUND;
    return DXGIAdapter1Proxy::Create(reinterpret_cast<void**>(adapter));
}

HRESULT DXGIFactory1Proxy::MakeWindowAssociation(HWND, UINT)
{
    return S_OK;
}

HRESULT DXGIFactory1Proxy::GetWindowAssociation(HWND* window)
{
    if (window) *window = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIFactory1::GetWindowAssociation is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIFactory1Proxy::CreateSwapChain(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain** swapChain)
{
    // The swap-chain proxy is made here once it exists; until then a game learns that none can be had.
    if (swapChain) *swapChain = nullptr;
    return E_NOTIMPL;
}

HRESULT DXGIFactory1Proxy::CreateSoftwareAdapter(HMODULE, IDXGIAdapter** adapter)
{
    if (adapter) *adapter = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIFactory1::CreateSoftwareAdapter is not supported.");
    return E_NOTIMPL;
}

BOOL DXGIFactory1Proxy::IsCurrent()
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIFactory1::IsCurrent is not supported.");
    return TRUE;
}

}  // namespace tevra
