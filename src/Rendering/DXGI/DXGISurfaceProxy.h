#pragma once
// The DXGI view of a Texture2D, made for each QueryInterface for IDXGISurface. It keeps a copy of the texture's
// description and no reference to the texture, so it may outlive it; it cannot map.

#include "Rendering/DXGI/DXGIObjectProxy.h"

#include <dxgi.h>

namespace tevra {

class DXGISurfaceProxyData final : public CloudProxyData {
public:
    explicit DXGISurfaceProxyData(const DXGI_SURFACE_DESC& desc) : desc(desc) {}
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"DXGISurfaceProxyData"); }

    DXGI_SURFACE_DESC desc;
};

class DXGISurfaceProxy final : public DXGIObjectProxy<DXGISurfaceProxy, IDXGISurface, IDXGIDeviceSubObject> {
public:
    // A new surface of the given description with its first reference in *surface; E_OUTOFMEMORY and null when
    // memory ran out.
    static HRESULT Create(const DXGI_SURFACE_DESC& desc, void** surface);

    explicit DXGISurfaceProxy(std::unique_ptr<DXGISurfaceProxyData> sideData) : DXGIObjectProxy(std::move(sideData)) {}

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    HRESULT STDMETHODCALLTYPE GetParent(REFIID interfaceId, void** parent) override;
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID interfaceId, void** device) override;

    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE Map(DXGI_MAPPED_RECT* mapped, UINT flags) override;
    HRESULT STDMETHODCALLTYPE Unmap() override;
};
static_assert(sizeof(DXGISurfaceProxy) == CloudProxyHeadSize);

}  // namespace tevra
