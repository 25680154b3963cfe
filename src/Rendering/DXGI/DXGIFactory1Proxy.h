#pragma once
// The game's DXGI factory: it enumerates the one canned adapter and creates swap chains. Every call that hands one
// out makes a new object; nothing is cached.

#include "Rendering/DXGI/DXGIObjectProxy.h"

#include <dxgi.h>

namespace tevra {

class DXGIFactory1Proxy final : public DXGIObjectProxy<DXGIFactory1Proxy, IDXGIFactory1, IDXGIFactory> {
public:
    // A new factory as interfaceId in *factory; E_NOINTERFACE for an id that it does not implement, E_OUTOFMEMORY
    // when memory ran out, both with a null output.
    static HRESULT Create(REFIID interfaceId, void** factory);

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    HRESULT STDMETHODCALLTYPE GetParent(REFIID interfaceId, void** parent) override;

    HRESULT STDMETHODCALLTYPE EnumAdapters(UINT index, IDXGIAdapter** adapter) override;
    HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) override;
    HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* window) override;
    HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                              IDXGISwapChain** swapChain) override;
    HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE module, IDXGIAdapter** adapter) override;

    HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override;
    BOOL STDMETHODCALLTYPE IsCurrent() override;
};
static_assert(sizeof(DXGIFactory1Proxy) == CloudProxyHeadSize);

}  // namespace tevra
