#pragma once
// The one adapter the game finds: its description comes from the canned adapter record, and it has one output.

#include "Rendering/DXGI/DXGIObjectProxy.h"

#include <dxgi.h>

namespace tevra {

class DXGIAdapter1Proxy final : public DXGIObjectProxy<DXGIAdapter1Proxy, IDXGIAdapter1, IDXGIAdapter> {
public:
    // A new adapter with its first reference in *adapter; E_OUTOFMEMORY and null when memory ran out.
    static HRESULT Create(void** adapter);

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    HRESULT STDMETHODCALLTYPE GetParent(REFIID interfaceId, void** parent) override;

    HRESULT STDMETHODCALLTYPE EnumOutputs(UINT index, IDXGIOutput** output) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID interfaceId, LARGE_INTEGER* driverVersion) override;

    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* desc) override;
};
static_assert(sizeof(DXGIAdapter1Proxy) == CloudProxyHeadSize);

}  // namespace tevra
