#pragma once
// A desktop window with its own swap chain on a device of its own, which shows a texture of another device. Made,
// pumped and drawn on one thread; its messages are handled only when that thread updates it.

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdint>

namespace tevra {

using Microsoft::WRL::ComPtr;

class CloudWindowRenderTarget {
public:
    // Without a device, or when the swap chain or its view cannot be made, the object is not ready and shows
    // nothing (its window may exist).
    CloudWindowRenderTarget(uint16_t width, uint16_t height, DXGI_FORMAT format, IDXGIFactory1* factory,
                            ID3D11Device* device);
    CloudWindowRenderTarget(const CloudWindowRenderTarget&) = delete;
    CloudWindowRenderTarget& operator=(const CloudWindowRenderTarget&) = delete;
    virtual ~CloudWindowRenderTarget();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    bool IsReady() const { return backBufferView != nullptr; }
    HWND Window() const { return window; }

    // Takes and dispatches every queued message of the window, without waiting.
    void PumpMessages();
    // Clears the back buffer and copies the frame into it: through the frame's shared handle when the system can
    // share textures between devices, else by uploading staged pixels.
    void DrawSharedTexture(ID3D11DeviceContext* sourceContext, ID3D11Texture2D* sharedTexture);
    void Present();

    bool visible = true;
    uint16_t width;
    uint16_t height;
    DXGI_FORMAT format;
    HWND window = nullptr;
    ComPtr<ID3D11Device> device;
    ComPtr<IDXGISwapChain> swapChain;
    ComPtr<ID3D11RenderTargetView> backBufferView;

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool UploadFrame(ID3D11DeviceContext* sourceContext, ID3D11Texture2D* frame, ID3D11Texture2D* backBuffer);

    // The way without sharing: a staging copy on the frame's device and an upload texture on this one.
    bool sharingFailed = false;
    ComPtr<ID3D11Texture2D> sourceStaging;
    ComPtr<ID3D11Texture2D> upload;
};

}  // namespace tevra
