#include "Rendering/DXGI/DXGISurfaceProxy.h"

#include "Common/Utility/CloudAssert.h"

namespace tevra {

HRESULT DXGISurfaceProxy::Create(const DXGI_SURFACE_DESC& desc, void** surface)
{
    std::unique_ptr<DXGISurfaceProxyData> sideData = MakeGlobal<DXGISurfaceProxyData>(desc);
    if (!sideData) {
        *surface = nullptr;
        return E_OUTOFMEMORY;
    }
    return HandOut(MakeGlobalProxy<DXGISurfaceProxy>(std::move(sideData)), surface);
}

HRESULT DXGISurfaceProxy::QueryOtherInterface(REFIID, void**)
{
    return E_NOINTERFACE;
}

HRESULT DXGISurfaceProxy::GetParent(REFIID, void** parent)
{
    if (parent) *parent = nullptr;
    return E_NOINTERFACE;
}

HRESULT DXGISurfaceProxy::GetDevice(REFIID, void** device)
{
    if (device) *device = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"IDXGISurface::GetDevice is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGISurfaceProxy::GetDesc(DXGI_SURFACE_DESC* desc)
{
    if (!desc) return E_INVALIDARG;
    auto* sideData = static_cast<const DXGISurfaceProxyData*>(data.get());
    if (!sideData) {
        CLOUD_ASSERT_NONTERMINATING(L"IDXGISurface::GetDesc: the surface has no description.");
        return E_FAIL;
    }
    *desc = sideData->desc;
    return S_OK;
}

HRESULT DXGISurfaceProxy::Map(DXGI_MAPPED_RECT* mapped, UINT)
{
    if (mapped) *mapped = {};
    CLOUD_ASSERT_NONTERMINATING(L"IDXGISurface::Map is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGISurfaceProxy::Unmap()
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGISurface::Unmap is not supported.");
    return E_NOTIMPL;
}

}  // namespace tevra
