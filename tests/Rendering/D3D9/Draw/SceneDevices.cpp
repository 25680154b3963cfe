/*
 * Puts a windowed Direct3D 9 device on a window that is never shown, reads its first render target
 * back to the CPU and counts the pixels in which two such pictures differ. Judge, fixed at
 * construction, chooses the Direct3D 9 object and later the read-back path in Read(). A failed
 * construction leaves the device null, which callers test before drawing.
 */
#include "SceneDevices.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Direct3D/CloudDirect3D9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"

#include <d3d11.h>

#include <cstdlib>
#include <cstring>

namespace tests {
namespace {

HWND MakeWindow(UINT width, UINT height)
{
    // Registered once per process, since a second registration of the same class name would fail.
    static ATOM atom = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"D3D9SceneWindow";
        return RegisterClassW(&windowClass);
    }();
    (void)atom;
    // AdjustWindowRect grows this client rectangle outwards, so left and top turn negative and the
    // window size is a difference of edges.
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(L"D3D9SceneWindow", L"scene", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

SceneDevice::SceneDevice(Judge judge, DWORD behavior, UINT width, UINT height) : judge(judge)
{
    window = MakeWindow(width, height);
    if (judge == Judge::System) {
        direct3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    } else {
        tevra::CloudDirect3D9* made = nullptr;
        if (SUCCEEDED(tevra::CloudDirect3D9::Create(D3D_SDK_VERSION, false, &made))) direct3d.Attach(made);
    }
    // Both ways of creating direct3d end here; leaving early keeps device null and operator bool
    // false.
    if (!direct3d || !window) return;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behavior, &parameters, &device);
}

SceneDevice::~SceneDevice()
{
    // The device goes before the object that made it and before its window. After Take() this
    // Reset does nothing.
    device.Reset();
    direct3d.Reset();
    if (window) DestroyWindow(window);
}

Picture SceneDevice::Read() const
{
    Picture picture;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> target;
    if (!device || FAILED(device->GetRenderTarget(0, &target))) return picture;
    D3DSURFACE_DESC description{};
    target->GetDesc(&description);
    picture.width = description.Width;
    picture.height = description.Height;
    // Failures before this line return an empty picture, later ones a full-sized picture of zeros.
    picture.pixels.assign(size_t{description.Width} * description.Height, 0);
    if (judge == Judge::System) {
        Microsoft::WRL::ComPtr<IDirect3DSurface9> copy;
        device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                            D3DPOOL_SYSTEMMEM, &copy, nullptr);
        if (!copy || FAILED(device->GetRenderTargetData(target.Get(), copy.Get()))) return picture;
        D3DLOCKED_RECT locked{};
        if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return picture;
        // Rows are copied singly because Pitch may exceed the 4 bytes per pixel, 256 for a width
        // of 64.
        for (UINT y = 0; y < description.Height; ++y)
            std::memcpy(&picture.pixels[y * description.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        description.Width * 4);
        copy->UnlockRect();
        return picture;
    }
    // The emulation has no read-back of its own: the test copies the Direct3D 11 texture behind the surface.
    auto* emulated = static_cast<tevra::CloudDirect3DDevice9*>(device.Get());
    // The casts hold only because the Judge::System branch has already returned.
    auto* surface = static_cast<tevra::CloudDirect3DSurface9*>(target.Get());
    ID3D11Texture2D* texture = surface->Texture();
    if (!texture) return picture;
    D3D11_TEXTURE2D_DESC textureDescription{};
    texture->GetDesc(&textureDescription);
    // A staging texture may have no bind flags, and one mip and one slice suffice for a single
    // subresource.
    textureDescription.Usage = D3D11_USAGE_STAGING;
    textureDescription.BindFlags = 0;
    textureDescription.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    textureDescription.MiscFlags = 0;
    textureDescription.MipLevels = 1;
    textureDescription.ArraySize = 1;
    Microsoft::WRL::ComPtr<ID3D11Texture2D> staging;
    if (FAILED(emulated->D3D11Device()->CreateTexture2D(&textureDescription, nullptr, &staging))) return picture;
    emulated->Context()->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, surface->Subresource(), nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Without a do-not-wait flag, Map blocks until the copy has finished.
    if (FAILED(emulated->Context()->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return picture;
    for (UINT y = 0; y < description.Height; ++y)
        std::memcpy(&picture.pixels[y * description.Width], static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                    description.Width * 4);
    emulated->Context()->Unmap(staging.Get(), 0);
    return picture;
}

int DifferentPixels(const Picture& a, const Picture& b, int tolerance)
{
    // -1 means not comparable, which keeps two empty pictures from counting as equal.
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return -1;
    int different = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // Shifts 0, 8 and 16 cover blue, green and red; the unused top byte is ignored. With
        // tolerance 2, 0x102030 against 0x102034 counts once, against 0x102032 not at all.
        for (int shift = 0; shift < 24; shift += 8) {
            int left = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            int right = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            if (std::abs(left - right) > tolerance) {
                ++different;
                break;
            }
        }
    }
    return different;
}

}  // namespace tests
