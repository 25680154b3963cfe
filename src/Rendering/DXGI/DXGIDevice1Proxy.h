#pragma once
// The DXGI face of a device proxy. The device makes one at its construction, owns it and frees it at its own final
// release; the DXGI device counts its references on the device, so a DXGI device that the game holds keeps the
// device alive, and the device never outlives the object that points at it.

#include "Rendering/DXGI/DXGIObjectProxy.h"

#include <d3d11.h>
#include <dxgi.h>

#include <memory>

namespace tevra {

class DXGIDevice1ProxyData final : public CloudProxyData {
public:
    explicit DXGIDevice1ProxyData(ID3D11Device* device) : device(device) {}
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"DXGIDevice1ProxyData"); }

    ID3D11Device* device;  // the owner; not referenced
};

class DXGIDevice1Proxy final : public DXGIObjectProxy<DXGIDevice1Proxy, IDXGIDevice1, IDXGIDevice> {
public:
    // The DXGI device of device, owned by it; null when memory ran out.
    static std::unique_ptr<DXGIDevice1Proxy> Create(ID3D11Device* device);

    explicit DXGIDevice1Proxy(std::unique_ptr<DXGIDevice1ProxyData> sideData) : DXGIObjectProxy(std::move(sideData)) {}

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    HRESULT STDMETHODCALLTYPE GetParent(REFIID interfaceId, void** parent) override;

    HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) override;
    HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC* desc, UINT count, DXGI_USAGE usage,
                                            const DXGI_SHARED_RESOURCE* shared, IDXGISurface** surface) override;
    HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const* resources, DXGI_RESIDENCY* residency,
                                                     UINT count) override;
    HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT priority) override;
    HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT* priority) override;

    HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT latency) override;
    HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* latency) override;

private:
    ID3D11Device* Device() const { return static_cast<const DXGIDevice1ProxyData*>(data.get())->device; }
};
static_assert(sizeof(DXGIDevice1Proxy) == CloudProxyHeadSize);

}  // namespace tevra
