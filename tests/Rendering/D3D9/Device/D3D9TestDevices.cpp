#include "D3D9TestDevices.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Direct3D/CloudDirect3D9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSwapChain9.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tests {

using Microsoft::WRL::ComPtr;

namespace {

const wchar_t* WindowClass()
{
    static const wchar_t* name = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"D3D9PictureTest";
        RegisterClassW(&windowClass);
        return L"D3D9PictureTest";
    }();
    return name;
}

}  // namespace

TestWindow::TestWindow(int clientWidth, int clientHeight)
{
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    window = CreateWindowExW(0, WindowClass(), L"D3D9 picture", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow()
{
    if (window) DestroyWindow(window);
}

D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, D3DFORMAT format)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    return parameters;
}

ComPtr<IDirect3D9Ex> EmulatedDirect3D(bool extended)
{
    tevra::CloudDirect3D9* made = nullptr;
    ComPtr<IDirect3D9Ex> object;
    if (SUCCEEDED(tevra::CloudDirect3D9::Create(D3D_SDK_VERSION, extended, &made))) object.Attach(made);
    return object;
}

ComPtr<IDirect3D9> SystemDirect3D()
{
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    wcscpy_s(path + length, MAX_PATH - length, L"\\d3d9.dll");
    static HMODULE library = LoadLibraryW(path);
    using Create = IDirect3D9*(WINAPI*)(UINT);
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
    ComPtr<IDirect3D9> object;
    if (create) object.Attach(create(D3D_SDK_VERSION));
    return object;
}

Image ReadTexture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Texture2D* texture)
{
    Image image;
    if (!texture) return image;
    D3D11_TEXTURE2D_DESC description;
    texture->GetDesc(&description);
    ComPtr<ID3D11Texture2D> source = texture;
    if (description.SampleDesc.Count > 1) {
        D3D11_TEXTURE2D_DESC single = description;
        single.SampleDesc = {1, 0};
        single.BindFlags = 0;
        single.MiscFlags = 0;
        ComPtr<ID3D11Texture2D> resolved;
        device->CreateTexture2D(&single, nullptr, &resolved);
        context->ResolveSubresource(resolved.Get(), 0, texture, 0, description.Format);
        source = resolved;
    }
    D3D11_TEXTURE2D_DESC staging = description;
    staging.SampleDesc = {1, 0};
    staging.Usage = D3D11_USAGE_STAGING;
    staging.BindFlags = 0;
    staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    staging.MiscFlags = 0;
    staging.MipLevels = 1;
    staging.ArraySize = 1;
    ComPtr<ID3D11Texture2D> copy;
    if (FAILED(device->CreateTexture2D(&staging, nullptr, &copy))) return image;
    context->CopySubresourceRegion(copy.Get(), 0, 0, 0, 0, source.Get(), 0, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (FAILED(context->Map(copy.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return image;
    image.width = description.Width;
    image.height = description.Height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    bool rgba = description.Format == DXGI_FORMAT_R8G8B8A8_UNORM;
    for (uint32_t y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mapped.pData) +
                                                            static_cast<size_t>(y) * mapped.RowPitch);
        for (uint32_t x = 0; x < image.width; ++x) {
            uint32_t pixel = row[x];
            if (rgba) pixel = (pixel & 0xFF00FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16);
            image.pixels[static_cast<size_t>(y) * image.width + x] = pixel;
        }
    }
    context->Unmap(copy.Get(), 0);
    return image;
}

Image ReadEmulatedSurface(IDirect3DSurface9* surface)
{
    auto* emulated = static_cast<tevra::CloudDirect3DSurface9*>(surface);
    tevra::CloudDirect3DDevice9* device = emulated->Device();
    return ReadTexture(device->D3D11Device(), device->Context(), emulated->Texture());
}

Image ReadSystemSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface)
{
    Image image;
    D3DSURFACE_DESC description;
    surface->GetDesc(&description);
    ComPtr<IDirect3DSurface9> source = surface;
    if (description.MultiSampleType != D3DMULTISAMPLE_NONE) {
        ComPtr<IDirect3DSurface9> resolved;
        device->CreateRenderTarget(description.Width, description.Height, description.Format, D3DMULTISAMPLE_NONE, 0,
                                   FALSE, &resolved, nullptr);
        device->StretchRect(surface, nullptr, resolved.Get(), nullptr, D3DTEXF_NONE);
        source = resolved;
    }
    ComPtr<IDirect3DSurface9> memory;
    if (FAILED(device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                   D3DPOOL_SYSTEMMEM, &memory, nullptr)))
        return image;
    if (FAILED(device->GetRenderTargetData(source.Get(), memory.Get()))) return image;
    D3DLOCKED_RECT locked;
    if (FAILED(memory->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return image;
    image.width = description.Width;
    image.height = description.Height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    image.width * sizeof(uint32_t));
    memory->UnlockRect();
    return image;
}

namespace {

using PresentFunction = HRESULT(STDMETHODCALLTYPE*)(IDXGISwapChain*, UINT, UINT);
constexpr size_t PresentSlot = 8;

struct CaptureState {
    PresentFunction original = nullptr;
    void** table = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    Image frame;
    int frames = 0;
} capture;

HRESULT STDMETHODCALLTYPE CapturingPresent(IDXGISwapChain* chain, UINT interval, UINT flags)
{
    ComPtr<ID3D11Texture2D> buffer;
    if (SUCCEEDED(chain->GetBuffer(0, IID_PPV_ARGS(&buffer)))) {
        capture.frame = ReadTexture(capture.device, capture.context, buffer.Get());
        ++capture.frames;
    }
    return capture.original(chain, interval, flags);
}

void PatchPresent(void** table, PresentFunction function)
{
    DWORD old;
    VirtualProtect(static_cast<void*>(&table[PresentSlot]), sizeof(void*), PAGE_EXECUTE_READWRITE, &old);
    table[PresentSlot] = reinterpret_cast<void*>(function);
    VirtualProtect(static_cast<void*>(&table[PresentSlot]), sizeof(void*), old, &old);
}

}  // namespace

PresentCapture::PresentCapture(IDirect3DDevice9* emulated)
{
    auto* device = static_cast<tevra::CloudDirect3DDevice9*>(emulated);
    IDXGISwapChain* chain = device->ImplicitSwapChain()->DxgiSwapChain();
    capture.table = *reinterpret_cast<void***>(chain);
    capture.original = reinterpret_cast<PresentFunction>(capture.table[PresentSlot]);
    capture.device = device->D3D11Device();
    capture.context = device->Context();
    capture.frame = {};
    capture.frames = 0;
    PatchPresent(capture.table, CapturingPresent);
}

PresentCapture::~PresentCapture()
{
    PatchPresent(capture.table, capture.original);
}

const Image& PresentCapture::LastFrame() const
{
    return capture.frame;
}

int PresentCapture::Frames() const
{
    return capture.frames;
}

size_t CountDifferences(const Image& a, const Image& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height) return SIZE_MAX;
    size_t differences = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            int left = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            int right = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            if (std::abs(left - right) > tolerance) {
                ++differences;
                break;
            }
        }
    }
    return differences;
}

size_t CountPixels(const Image& image, uint32_t colour)
{
    size_t count = 0;
    for (uint32_t pixel : image.pixels)
        if ((pixel & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

}  // namespace tests
