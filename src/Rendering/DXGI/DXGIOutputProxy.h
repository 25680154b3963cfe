#pragma once
// The adapter's one output: a 1920 x 1080 desktop with the canned display modes. Ownership, gamma and display
// surfaces belong to a real screen and are not supported.

#include "Rendering/DXGI/DXGIObjectProxy.h"

#include <dxgi.h>

namespace tevra {

class DXGIOutputProxyData final : public CloudProxyData {
public:
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"DXGIOutputProxyData"); }

    uint32_t reserved = 0;
};

class DXGIOutputProxy final : public DXGIObjectProxy<DXGIOutputProxy, IDXGIOutput> {
public:
    // A new output with its first reference in *output; E_OUTOFMEMORY and null when memory ran out.
    static HRESULT Create(IDXGIOutput** output);

    explicit DXGIOutputProxy(std::unique_ptr<DXGIOutputProxyData> sideData) : DXGIObjectProxy(std::move(sideData)) {}

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID id, UINT size, const void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID id, const IUnknown* object) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID id, UINT* size, void* data) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID interfaceId, void** parent) override;

    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* modeCount,
                                                 DXGI_MODE_DESC* modes) override;
    HRESULT STDMETHODCALLTYPE FindClosestMatchingMode(const DXGI_MODE_DESC* mode, DXGI_MODE_DESC* closest,
                                                      IUnknown* device) override;
    HRESULT STDMETHODCALLTYPE WaitForVBlank() override;
    HRESULT STDMETHODCALLTYPE TakeOwnership(IUnknown* device, BOOL exclusive) override;
    void STDMETHODCALLTYPE ReleaseOwnership() override;
    HRESULT STDMETHODCALLTYPE GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES* capabilities) override;
    HRESULT STDMETHODCALLTYPE SetGammaControl(const DXGI_GAMMA_CONTROL* control) override;
    HRESULT STDMETHODCALLTYPE GetGammaControl(DXGI_GAMMA_CONTROL* control) override;
    HRESULT STDMETHODCALLTYPE SetDisplaySurface(IDXGISurface* surface) override;
    HRESULT STDMETHODCALLTYPE GetDisplaySurfaceData(IDXGISurface* surface) override;
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* statistics) override;
};
static_assert(sizeof(DXGIOutputProxy) == CloudProxyHeadSize);

}  // namespace tevra
