/*
 * Keeps the presentation state of a device's swap chain and shows the game's picture. Create
 * builds the object with its back-buffer surfaces; AttachDxgiSwapChain has to succeed after that
 * before anything can be presented. Present takes the device lock and passes on to
 * PresentBackBuffer, which takes no lock itself, draws back buffer 0 into the DXGI buffer and
 * presents it. The parameters and display mode are set at construction, and their getters copy
 * them out under that lock.
 */
#include "Rendering/D3D9/Resources/CloudDirect3DSwapChain9.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"

#include <new>

namespace tevra {

namespace {

// Relies on the numeric order of D3DFORMAT: 20 to 22 (R8G8B8, A8R8G8B8, X8R8G8B8) report as
// X8R8G8B8, and 23 to 25 (R5G6B5, X1R5G5B5, A1R5G5B5) as R5G6B5. Other formats, such as A8B8G8R8
// (32), give D3DFMT_UNKNOWN.
D3DFORMAT DisplayFormatOf(D3DFORMAT backBuffer)
{
    if (backBuffer >= D3DFMT_R8G8B8 && backBuffer <= D3DFMT_X8R8G8B8) return D3DFMT_X8R8G8B8;
    if (backBuffer >= D3DFMT_R5G6B5 && backBuffer <= D3DFMT_A1R5G5B5) return D3DFMT_R5G6B5;
    return D3DFMT_UNKNOWN;
}

// The first top-level window of this process, for parameters that name none.
HWND FirstWindowOfProcess()
{
    DWORD self = GetCurrentProcessId();
    // Walks down the Z order, so the result is the highest window this process owns, visible or
    // not.
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == self) return window;
    }
    return nullptr;
}

}  // namespace

CloudDirect3DSwapChain9::CloudDirect3DSwapChain9(CloudDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& parameters)
    : D3D9ComObject(device), parameters(parameters)
{
    displayMode.Width = parameters.BackBufferWidth;
    displayMode.Height = parameters.BackBufferHeight;
    displayMode.RefreshRate = parameters.FullScreen_RefreshRateInHz;
    displayMode.Format = DisplayFormatOf(parameters.BackBufferFormat);
    // The argument of the same name hides the member, hence this. The handle stays null if the
    // process has no window.
    if (!this->parameters.hDeviceWindow) this->parameters.hDeviceWindow = FirstWindowOfProcess();
}

HRESULT CloudDirect3DSwapChain9::Create(CloudDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& parameters,
                                        CloudDirect3DSwapChain9** out)
{
    *out = nullptr;
    // Keeps the loop below inside backBuffers. A count of 0 passes and leaves the slots empty.
    if (parameters.BackBufferCount > MaxBackBuffers) return D3DERR_INVALIDCALL;
    auto* chain = new (std::nothrow) CloudDirect3DSwapChain9(device, parameters);
    if (!chain) return E_OUTOFMEMORY;
    for (UINT i = 0; i < parameters.BackBufferCount; ++i) {
        CloudDirect3DSurface9* surface = nullptr;
        HRESULT result = CloudDirect3DSurface9::CreateRenderTarget(
            device, chain->displayMode.Width, chain->displayMode.Height, parameters.BackBufferFormat,
            parameters.MultiSampleType, parameters.MultiSampleQuality, FALSE, 0, &surface);
        if (FAILED(result)) {
            // Surfaces made in earlier rounds already belong to the chain, so releasing it is the
            // only cleanup needed here.
            chain->Release();
            return result;
        }
        surface->SetContainer(chain, static_cast<IDirect3DSwapChain9*>(chain), true);
        chain->backBuffers[i].Adopt(surface);
    }
    *out = chain;
    return D3D_OK;
}

HRESULT CloudDirect3DSwapChain9::AttachDxgiSwapChain(IDXGISwapChain* real)
{
    // ComPtr adds a reference of its own. The member stays set even if a later step fails, which
    // is why PresentBackBuffer tests the view too.
    swapChain = real;
    HRESULT result =
        real->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(bufferTexture.GetAddressOf()));
    if (FAILED(result)) return result;
    return Device()->D3D11Device()->CreateRenderTargetView(bufferTexture.Get(), nullptr, bufferView.GetAddressOf());
}

HRESULT CloudDirect3DSwapChain9::PresentBackBuffer(const RECT* sourceRect, const RECT* destinationRect)
{
    CloudDirect3DSurface9* backBuffer = backBuffers[0].Get();
    if (!swapChain || !bufferView) return D3DERR_INVALIDCALL;
    if (backBuffer) {
        D3D11_TEXTURE2D_DESC buffer;
        bufferTexture->GetDesc(&buffer);
        const D3DSURFACE_DESC& source = backBuffer->Desc();
        // Both arrays run right, bottom, left, top. The source is given in fractions of the back
        // buffer: a rectangle from 320,180 to 960,540 in 1280x720 becomes 0.75, 0.75, 0.25, 0.25.
        float sourceUV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        if (sourceRect) {
            float width = static_cast<float>(source.Width);
            float height = static_cast<float>(source.Height);
            sourceUV[0] = static_cast<float>(sourceRect->right) / width;
            sourceUV[1] = static_cast<float>(sourceRect->bottom) / height;
            sourceUV[2] = static_cast<float>(sourceRect->left) / width;
            sourceUV[3] = static_cast<float>(sourceRect->top) / height;
        }
        // The destination stays in pixels and defaults to the size read from the DXGI buffer
        // itself.
        float destination[4] = {static_cast<float>(buffer.Width), static_cast<float>(buffer.Height), 0.0f, 0.0f};
        if (destinationRect) {
            destination[0] = static_cast<float>(destinationRect->right);
            destination[1] = static_cast<float>(destinationRect->bottom);
            destination[2] = static_cast<float>(destinationRect->left);
            destination[3] = static_cast<float>(destinationRect->top);
        }
        Device()->BlitSurface(backBuffer, bufferView.Get(), sourceUV, destination);
    }
    // Sync interval 0 does not wait for vertical blank.
    return swapChain->Present(0, 0);
}

HRESULT CloudDirect3DSwapChain9::Present(const RECT* sourceRect, const RECT* destinationRect, HWND, const RGNDATA*,
                                         DWORD)
{
    DeviceLockGuard guard(Lock());
    return PresentBackBuffer(sourceRect, destinationRect);
}

HRESULT CloudDirect3DSwapChain9::GetFrontBufferData(IDirect3DSurface9*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DSwapChain9::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    DeviceLockGuard guard(Lock());
    // The index is tested before the array is read; Create has kept BackBufferCount within
    // MaxBackBuffers.
    if (index >= parameters.BackBufferCount || !backBuffers[index]) return D3DERR_INVALIDCALL;
    CloudDirect3DSurface9* surface = backBuffers[index].Get();
    // The caller receives its own reference and must release it.
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT CloudDirect3DSwapChain9::GetRasterStatus(D3DRASTER_STATUS* status)
{
    if (!status) return D3DERR_INVALIDCALL;
    // A fixed answer that reads no member, so no lock is taken.
    status->InVBlank = FALSE;
    status->ScanLine = 0;
    return D3D_OK;
}

HRESULT CloudDirect3DSwapChain9::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode) return D3DERR_INVALIDCALL;
    DeviceLockGuard guard(Lock());
    *mode = displayMode;
    return D3D_OK;
}

HRESULT CloudDirect3DSwapChain9::GetDevice(IDirect3DDevice9** out)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, out);
}

HRESULT CloudDirect3DSwapChain9::GetPresentParameters(D3DPRESENT_PARAMETERS* out)
{
    if (!out) return D3DERR_INVALIDCALL;
    DeviceLockGuard guard(Lock());
    *out = parameters;
    return D3D_OK;
}

}  // namespace tevra
