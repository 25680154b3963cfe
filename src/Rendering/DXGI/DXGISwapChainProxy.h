#pragma once
// The game's swap chain. It owns the back buffers (2D texture proxies that the renderer learns by handle from the
// buffers record, never by a creation record of their own), and its Present is the client's heartbeat: it forwards
// the player's measure value, writes the present command, announces the handles released since the last frame,
// paces the frame rate, ends the frame's block and counts the frame.
//
// The first swap chain's window becomes the game window. The swap chain knows neither the input emulation nor the
// game port: start-up connects them through SwapChainConnections.

#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/ProxyObjects/CloudComProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture2DProxy.h"

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

namespace tevra {

struct SwapChainConnections {
    // Makes the window the game window, once for the process; false when it is not the first or cannot be.
    bool (*subclassGameWindow)(HWND window) = nullptr;
    // The player's latest measure value, taken (and cleared) in one step; 0 when none is pending.
    uint32_t (*takePendingMeasure)() = nullptr;
};
void ConnectSwapChains(const SwapChainConnections& connections);

// The description as the creation records carry it: field by field, without the window.
SwapChainDescFields SwapChainDescFieldsOf(const DXGI_SWAP_CHAIN_DESC& desc);

class DXGISwapChainProxyData final : public CloudProxyData {
public:
    // The side data of a swap chain of desc for device (which it keeps alive); makes the game window of the first
    // one and builds its back buffers. Null with *result set when memory ran out or the format cannot be sized.
    static std::unique_ptr<DXGISwapChainProxyData> Create(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device,
                                                          HRESULT* result);

    ~DXGISwapChainProxyData() override { ReleaseBackBuffers(); }
    DXGISwapChainProxyData(const DXGISwapChainProxyData&) = delete;
    DXGISwapChainProxyData& operator=(const DXGISwapChainProxyData&) = delete;

    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"DXGISwapChainProxyData"); }

    // Replaces the back buffers; a count of 0 and DXGI_FORMAT_UNKNOWN keep the current ones, a width or height of 0
    // is the window's client size. The old buffers' handles are announced once their last holder lets them go.
    HRESULT CreateBackBuffers(uint32_t count, uint32_t width, uint32_t height, DXGI_FORMAT format);
    // Writes the buffers record: the swap chain's handle and the first four back buffers'.
    void RecordBuffers(uint32_t swapChainHandle) const;
    // Gives the swap chain its device (for a swap chain made before it), which its back buffers answer as theirs.
    void SetDevice(ID3D11Device* owner);

    DXGI_SWAP_CHAIN_DESC desc{};  // Width, Height, Format and BufferCount follow the back buffers
    Microsoft::WRL::ComPtr<ID3D11Device> device;
    std::unique_ptr<Microsoft::WRL::ComPtr<D3D11Texture2DProxy>[]> buffers;
    uint32_t bufferCount = 0;

private:
    DXGISwapChainProxyData() = default;
    // In buffer order, so that their handles are announced in that order.
    void ReleaseBackBuffers();
    void MarkBuffersCreator() const;
};

class DXGISwapChainProxy final : public CloudTableProxy<DXGISwapChainProxy, CloudProxyType::SwapChain, IDXGISwapChain,
                                                        IDXGIDeviceSubObject, IDXGIObject> {
public:
    // A swap chain in the table for device with desc as given: no size is filled in or adjusted, and nothing is
    // recorded. Null with *result set when it could not be made; *index gets its handle.
    static Microsoft::WRL::ComPtr<DXGISwapChainProxy> Create(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device,
                                                             uint32_t* index, HRESULT* result);

    explicit DXGISwapChainProxy(std::unique_ptr<DXGISwapChainProxyData> sideData) : CloudComProxy(std::move(sideData))
    {
    }

    DXGISwapChainProxyData* Data() const { return static_cast<DXGISwapChainProxyData*>(data.get()); }

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize, const void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* dataSize, void* data) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID interfaceId, void** parent) override;
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID interfaceId, void** device) override;

    HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT buffer, REFIID interfaceId, void** surface) override;
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override;
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format,
                                            UINT flags) override;
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* target) override;
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) override;
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* statistics) override;
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override;
};
static_assert(sizeof(DXGISwapChainProxy) == CloudProxyHeadSize);

}  // namespace tevra
