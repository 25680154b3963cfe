#include "Rendering/DXGI/DXGIDevice1Proxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/DXGIAdapter1Proxy.h"

namespace tevra {

std::unique_ptr<DXGIDevice1Proxy> DXGIDevice1Proxy::Create(ID3D11Device* device)
{
    std::unique_ptr<DXGIDevice1ProxyData> sideData = MakeGlobal<DXGIDevice1ProxyData>(device);
    if (!sideData) return nullptr;
    return std::unique_ptr<DXGIDevice1Proxy>(new DXGIDevice1Proxy(std::move(sideData)));
}

ULONG DXGIDevice1Proxy::AddRef()
{
    return Device()->AddRef();
}

ULONG DXGIDevice1Proxy::Release()
{
    return Device()->Release();
}

HRESULT DXGIDevice1Proxy::QueryOtherInterface(REFIID interfaceId, void** object)
{
    if (interfaceId == __uuidof(ID3D11Device)) {
        Device()->AddRef();
        *object = Device();
        return S_OK;
    }
    *object = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIDevice1::QueryInterface: the interface is not supported.");
    return E_NOINTERFACE;
}

HRESULT DXGIDevice1Proxy::GetParent(REFIID interfaceId, void** parent)
{
    if (!parent) return DXGI_ERROR_INVALID_CALL;
    // The parent is the adapter, for any id that the adapter implements.
    return HandOutAs(MakeGlobalProxy<DXGIAdapter1Proxy>(), interfaceId, parent);
}

HRESULT DXGIDevice1Proxy::GetAdapter(IDXGIAdapter** adapter)
{
    if (!adapter) return DXGI_ERROR_INVALID_CALL;
    return DXGIAdapter1Proxy::Create(reinterpret_cast<void**>(adapter));
}

HRESULT DXGIDevice1Proxy::CreateSurface(const DXGI_SURFACE_DESC*, UINT, DXGI_USAGE, const DXGI_SHARED_RESOURCE*,
                                        IDXGISurface** surface)
{
    if (surface) *surface = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIDevice1::CreateSurface is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIDevice1Proxy::QueryResourceResidency(IUnknown* const*, DXGI_RESIDENCY*, UINT)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIDevice1::QueryResourceResidency is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIDevice1Proxy::SetGPUThreadPriority(INT)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIDevice1::SetGPUThreadPriority is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIDevice1Proxy::GetGPUThreadPriority(INT* priority)
{
    if (priority) *priority = 0;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIDevice1::GetGPUThreadPriority is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIDevice1Proxy::SetMaximumFrameLatency(UINT)
{
    return S_OK;
}

HRESULT DXGIDevice1Proxy::GetMaximumFrameLatency(UINT* latency)
{
    if (latency) *latency = 0;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIDevice1::GetMaximumFrameLatency is not supported.");
    return E_NOTIMPL;
}

}  // namespace tevra
