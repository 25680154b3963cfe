#include "Rendering/DXGI/DXGIFactory1Proxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/DXGIAdapter1Proxy.h"
#include "Rendering/DXGI/DXGISwapChainProxy.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"

#include <d3d11.h>

#include <dxgi1_2.h>

#include <algorithm>

namespace tevra {

HRESULT DXGIFactory1Proxy::Create(REFIID interfaceId, void** factory)
{
    return HandOutAs(MakeGlobalProxy<DXGIFactory1Proxy>(), interfaceId, factory);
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

HRESULT DXGIFactory1Proxy::CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain)
{
    if (!swapChain) return DXGI_ERROR_INVALID_CALL;
    *swapChain = nullptr;
    if (!device || !desc) return DXGI_ERROR_INVALID_CALL;
    Microsoft::WRL::ComPtr<ID3D11Device> d3dDevice;
    if (FAILED(device->QueryInterface(IID_PPV_ARGS(&d3dDevice)))) return DXGI_ERROR_INVALID_CALL;

    // Both adjustments are written into the game's own description: a size of 0 is the window's client size, and a
    // window a little larger than 720p (its frame counted in) renders at 720p.
    DXGI_MODE_DESC& mode = desc->BufferDesc;
    if (mode.Width == 0 || mode.Height == 0) {
        RECT client{};
        GetClientRect(desc->OutputWindow, &client);
        if (mode.Width == 0) mode.Width = static_cast<UINT>(std::max<LONG>(client.right - client.left, 0));
        if (mode.Height == 0) mode.Height = static_cast<UINT>(std::max<LONG>(client.bottom - client.top, 0));
    }
    auto width = static_cast<int32_t>(mode.Width);
    auto height = static_cast<int32_t>(mode.Height);
    if (width >= 1280 && width <= 1312 && height >= 720 && height <= 784) {
        mode.Width = 1280;
        mode.Height = 720;
    }

    uint32_t index = 0;
    HRESULT result = E_OUTOFMEMORY;
    Microsoft::WRL::ComPtr<DXGISwapChainProxy> made =
        DXGISwapChainProxy::Create(*desc, d3dDevice.Get(), &index, &result);
    if (!made) return result;
    CreateSwapChainRecord record{};
    record.device = CloudClientHandleTable::HandleOf(d3dDevice.Get());
    record.swapChain = index;
    record.desc = SwapChainDescFieldsOf(*desc);
    {
        ScopedCommand command(CreateSwapChainRecord::fid, CreateSwapChainRecord::channel, sizeof(record));
        command.WriteRecord(record);
    }
    made->Data()->RecordBuffers(index);
    *swapChain = made.Detach();
    return S_OK;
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
