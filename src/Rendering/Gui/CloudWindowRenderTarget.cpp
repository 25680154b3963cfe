/*
 * Shows frames from another D3D11 device in a desktop window of its own. The constructor makes the
 * window and then, given a device and a factory, a swap chain with a view of its back buffer; it
 * reports no error, but stops at the first failure and leaves the later members empty. For each
 * frame DrawSharedTexture fills the back buffer, by a shared handle or, once that has failed, by a
 * copy through the CPU in UploadFrame, and Present shows it. PumpMessages has to run on the thread
 * that created the window, since Windows delivers a window's messages only there.
 */
#include "Rendering/Gui/CloudWindowRenderTarget.h"

#include <algorithm>

namespace tevra {

namespace {

constexpr wchar_t WindowClassName[] = L"Render Target Window";
constexpr wchar_t WindowTitle[] = L"Render Window";

}  // namespace

CloudWindowRenderTarget::CloudWindowRenderTarget(uint16_t width, uint16_t height, DXGI_FORMAT format,
                                                 IDXGIFactory1* factory, ID3D11Device* device)
    : width(width), height(height), format(format)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = &CloudWindowRenderTarget::StaticWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClassName;
    RegisterClassExW(&windowClass);  // fails harmlessly when the class exists

    RECT area = {0, 0, width, height};
    // Grows the client area to the outer size that CreateWindowExW expects. Left and top turn
    // negative, hence the subtractions: with 8-pixel side borders a width of 1280 becomes -8 to
    // 1288, and 1296 is passed.
    AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
    window = CreateWindowExW(0, WindowClassName, WindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, area.right - area.left,
                             area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window) return;
    // Messages sent while CreateWindowExW was still running found no pointer here, and
    // StaticWindowProc gave them the default handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindowAsync(window, SW_SHOWDEFAULT);
    UpdateWindow(window);

    // Without a device or a factory the window still exists and handles messages, but has nothing
    // to present.
    if (!device || !factory) return;
    this->device = device;
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = width;
    desc.BufferDesc.Height = height;
    desc.BufferDesc.RefreshRate = {60, 1};
    desc.BufferDesc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (FAILED(factory->CreateSwapChain(device, &desc, &swapChain))) return;

    ComPtr<ID3D11Texture2D> buffer;
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(&buffer))) ||
        FAILED(device->CreateRenderTargetView(buffer.Get(), nullptr, &backBufferView))) {
        return;
    }
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    ID3D11RenderTargetView* view = backBufferView.Get();
    context->OMSetRenderTargets(1, &view, nullptr);
}

// Must run on the thread that created the window, because DestroyWindow fails on any other.
CloudWindowRenderTarget::~CloudWindowRenderTarget()
{
    // The device's objects go before the window, so that the swap chain is released while its
    // output window still exists.
    upload.Reset();
    sourceStaging.Reset();
    backBufferView.Reset();
    swapChain.Reset();
    device.Reset();
    if (window) {
        // DestroyWindow sends its messages before it returns. With the pointer cleared they get
        // the default handling and no longer reach this object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

LRESULT CALLBACK CloudWindowRenderTarget::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* target = reinterpret_cast<CloudWindowRenderTarget*>(  // NOLINT(performance-no-int-to-ptr)
        GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_QUIT) {
        PostQuitMessage(0);
        return 0;
    }
    if (target) return target->WindowProc(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CloudWindowRenderTarget::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling comes first because it needs the window handle, which WM_NCDESTROY
    // clears below.
    const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    // Closed with its close box: nothing makes it again, and nothing is presented into it any more.
    if (message == WM_NCDESTROY) {
        // Ends the loop in PumpMessages and keeps the destructor from destroying the window a
        // second time.
        window = nullptr;
        visible = false;
    }
    return result;
}

void CloudWindowRenderTarget::PumpMessages()
{
    if (!window) return;
    MSG message;
    // The handle is tested again on each round because DispatchMessageW can close the window and
    // clear it. PeekMessageW with a null handle would take the messages of all the thread's
    // windows.
    while (window && PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The texture has to match the back buffer in size and have a compatible format, since
// CopyResource neither scales nor converts.
void CloudWindowRenderTarget::DrawSharedTexture(ID3D11DeviceContext* sourceContext, ID3D11Texture2D* sharedTexture)
{
    if (!IsReady() || !sharedTexture) return;
    ComPtr<ID3D11Texture2D> buffer;
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(&buffer)))) return;
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    const D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    context->RSSetViewports(1, &viewport);
    ID3D11RenderTargetView* view = backBufferView.Get();
    context->OMSetRenderTargets(1, &view, nullptr);
    const float clear[4] = {0, 0, 0, 0};
    // The discard swap effect leaves the buffer's contents undefined after a present. If
    // UploadFrame then gives up, the window shows this clear colour and not leftovers.
    context->ClearRenderTargetView(backBufferView.Get(), clear);

    if (!sharingFailed) {
        ComPtr<IDXGIResource> resource;
        HANDLE shared = nullptr;
        ComPtr<ID3D11Texture2D> opened;
        // A shared handle is the only link between the two devices, as a texture cannot be used
        // directly by a device that did not create it. A failure of any of the three calls leads
        // to the CPU path.
        if (SUCCEEDED(sharedTexture->QueryInterface(IID_PPV_ARGS(&resource))) &&
            SUCCEEDED(resource->GetSharedHandle(&shared)) && shared &&
            SUCCEEDED(device->OpenSharedResource(shared, IID_PPV_ARGS(&opened)))) {
            context->CopyResource(buffer.Get(), opened.Get());
            return;
        }
        // The system cannot share textures (Wine answers E_NOTIMPL); it will not start to later.
        sharingFailed = true;
    }
    UploadFrame(sourceContext, sharedTexture, buffer.Get());
}

bool CloudWindowRenderTarget::UploadFrame(ID3D11DeviceContext* sourceContext, ID3D11Texture2D* frame,
                                          ID3D11Texture2D* backBuffer)
{
    if (!sourceContext) return false;
    D3D11_TEXTURE2D_DESC desc = {};
    frame->GetDesc(&desc);
    // Only a frame of the window's exact size is taken, and a multisampled one is refused because
    // it cannot be copied into the single-sample staging texture.
    if (desc.Width != width || desc.Height != height || desc.SampleDesc.Count != 1) return false;
    if (!sourceStaging) {
        ComPtr<ID3D11Device> sourceDevice;
        // The staging texture must belong to the frame's own device, as a copy cannot cross
        // devices. It is made once and reused, so later frames have to come from the same device
        // in the same format.
        frame->GetDevice(&sourceDevice);
        D3D11_TEXTURE2D_DESC staging = desc;
        staging.MipLevels = staging.ArraySize = 1;
        staging.Usage = D3D11_USAGE_STAGING;
        staging.BindFlags = 0;
        staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        staging.MiscFlags = 0;
        if (FAILED(sourceDevice->CreateTexture2D(&staging, nullptr, &sourceStaging))) return false;
    }
    if (!upload) {
        D3D11_TEXTURE2D_DESC target = {};
        // Starting from the back buffer's own description makes the final CopyResource valid.
        // Default usage is needed for UpdateSubresource.
        backBuffer->GetDesc(&target);
        target.Usage = D3D11_USAGE_DEFAULT;
        target.BindFlags = 0;
        target.CPUAccessFlags = 0;
        target.MiscFlags = 0;
        if (FAILED(device->CreateTexture2D(&target, nullptr, &upload))) return false;
    }
    sourceContext->CopySubresourceRegion(sourceStaging.Get(), 0, 0, 0, 0, frame, 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Waits until the GPU has finished the copy above, so this path stalls the source device on
    // each frame.
    if (FAILED(sourceContext->Map(sourceStaging.Get(), 0, D3D11_MAP_READ, 0, &mapped)) || !mapped.pData) return false;
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    // Hands over the mapped row pitch because rows may be padded beyond their pixels. The bytes
    // are taken over during the call, so the staging texture can be unmapped straight after.
    context->UpdateSubresource(upload.Get(), 0, nullptr, mapped.pData, mapped.RowPitch, mapped.DepthPitch);
    sourceContext->Unmap(sourceStaging.Get(), 0);
    context->CopyResource(backBuffer, upload.Get());
    return true;
}

void CloudWindowRenderTarget::Present()
{
    // The sync interval of 0 presents without waiting for the vertical blank, so this window does
    // not hold up its caller to the display's rate.
    if (visible && swapChain) swapChain->Present(0, 0);
}

}  // namespace tevra
