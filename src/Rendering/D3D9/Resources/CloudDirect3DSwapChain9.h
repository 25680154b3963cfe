#pragma once
// The emulated IDirect3DSwapChain9, the implicit swap chain of a device: the presentation parameters, the display
// mode it reports, the game's back buffers, and the real DXGI swap chain with its buffer, which the device hands
// over after creation. Present draws back buffer 0 into the DXGI buffer with the device's blit and presents.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/Device/InternalRef.h"

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi.h>
#include <wrl/client.h>

namespace tevra {

class CloudDirect3DSurface9;

inline constexpr UINT MaxBackBuffers = 3;

class CloudDirect3DSwapChain9 final : public D3D9ComObject<CloudDirect3DSwapChain9, IDirect3DSwapChain9> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& parameters,
                          CloudDirect3DSwapChain9** out);

    // Takes the real swap chain and makes a render-target view of its buffer 0.
    HRESULT AttachDxgiSwapChain(IDXGISwapChain* swapChain);

    // Blits back buffer 0 into the DXGI buffer over the given rectangles, or the whole of both, and presents.
    HRESULT PresentBackBuffer(const RECT* sourceRect, const RECT* destinationRect);

    CloudDirect3DSurface9* BackBuffer(UINT index) const
    {
        return index < MaxBackBuffers ? backBuffers[index].Get() : nullptr;
    }
    const D3DPRESENT_PARAMETERS& Parameters() const { return parameters; }
    IDXGISwapChain* DxgiSwapChain() const { return swapChain.Get(); }
    ID3D11RenderTargetView* BufferView() const { return bufferView.Get(); }

    HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destinationRect, HWND windowOverride,
                                      const RGNDATA* dirtyRegion, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(IDirect3DSurface9* destination) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* status) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** out) override;
    HRESULT STDMETHODCALLTYPE GetPresentParameters(D3DPRESENT_PARAMETERS* out) override;

private:
    CloudDirect3DSwapChain9(CloudDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& parameters);
    ~CloudDirect3DSwapChain9() override = default;

    InternalRef<CloudDirect3DSurface9> backBuffers[MaxBackBuffers];
    D3DDISPLAYMODE displayMode{};
    D3DPRESENT_PARAMETERS parameters;
    Microsoft::WRL::ComPtr<IDXGISwapChain> swapChain;
    Microsoft::WRL::ComPtr<ID3D11Texture2D> bufferTexture;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> bufferView;
};

}  // namespace tevra
