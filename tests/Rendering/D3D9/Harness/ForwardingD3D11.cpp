// A d3d11.dll for the Direct3D 9 test game's folder: it passes device creation to the system's library, remembers
// the device and swap chain, and copies buffer 0 of the swap chain just before each Present, so that the test can
// see what the emulation presented without anything added to the library under test.

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

// Loads by full path, because the bare name could lead back to this very module. The static is
// initialised once, even when several threads come here first.
HMODULE SystemLibrary()
{
    static HMODULE library = [] {
        wchar_t path[MAX_PATH];
        UINT length = GetSystemDirectoryW(path, MAX_PATH);
        // The returned length leaves out the terminator, so the copy starts on it:
        // C:\Windows\system32 has 19 characters, and the name goes in from index 19 with MAX_PATH
        // - 19 characters of room.
        wcscpy_s(path + length, MAX_PATH - length, L"\\d3d11.dll");
        return LoadLibraryW(path);
    }();
    return library;
}

// Gives null when the system's library lacks the export. Each caller tests for that and returns a
// failure value of its own.
template <typename Function>
Function SystemFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(SystemLibrary(), name)));
}

using PresentFunction = HRESULT(STDMETHODCALLTYPE*)(IDXGISwapChain*, UINT, UINT);
// Methods inherited by IDXGISwapChain come first in its table: three of IUnknown, four of
// IDXGIObject and one of IDXGIDeviceSubObject fill slots 0 to 7, which puts Present at 8.
constexpr size_t PresentSlot = 8;

// The lock guards the other members, and each exported or hooked function that touches them takes
// it. The pixels are packed without row padding, so their number is width times height; frames
// counts only copies that succeeded.
struct Capture {
    std::mutex lock;
    PresentFunction original = nullptr;
    ComPtr<ID3D11Device> device;
    std::vector<uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
    int frames = 0;
};

Capture& State()
{
    static Capture* capture = new Capture;  // lives until the process ends
    return *capture;
}

// The caller must hold the lock. The captured fields are written only after the last step that can
// fail, so a failure leaves the previous frame and its count whole. It has to run before the real
// Present, after which buffer 0 may no longer hold this picture.
void CopyBuffer(IDXGISwapChain* chain)
{
    Capture& capture = State();
    ComPtr<ID3D11Texture2D> buffer;
    if (FAILED(chain->GetBuffer(0, IID_PPV_ARGS(&buffer)))) return;
    ComPtr<ID3D11Device> device;
    // The device is asked from the buffer itself, since CopyResource needs both textures on the
    // same device and the remembered one may be another.
    buffer->GetDevice(&device);
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    D3D11_TEXTURE2D_DESC description;
    buffer->GetDesc(&description);
    // Only a staging texture can be read back this way, and it may have no bind flags. Size,
    // format and the remaining members stay those of the buffer, as CopyResource requires.
    description.Usage = D3D11_USAGE_STAGING;
    description.BindFlags = 0;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    description.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &staging))) return;
    context->CopyResource(staging.Get(), buffer.Get());
    D3D11_MAPPED_SUBRESOURCE mapped;
    // A read Map without flags waits until the GPU has finished the copy, so the rows below are
    // complete.
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return;
    capture.width = description.Width;
    capture.height = description.Height;
    capture.pixels.resize(static_cast<size_t>(description.Width) * description.Height);
    // Goes row by row because RowPitch may exceed the row's own bytes: a row of 1000 pixels needs
    // 4000 bytes, yet the next may start at 4096. Pixels are taken to be four bytes each.
    for (UINT y = 0; y < description.Height; ++y)
        std::memcpy(&capture.pixels[static_cast<size_t>(y) * description.Width],
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch,
                    description.Width * sizeof(uint32_t));
    context->Unmap(staging.Get(), 0);
    ++capture.frames;
}

// Holding the lock across the real Present keeps two threads from mixing their captures. A failed
// copy does not stop the presentation, and the caller gets the system's result unchanged.
HRESULT STDMETHODCALLTYPE CapturingPresent(IDXGISwapChain* chain, UINT interval, UINT flags)
{
    Capture& capture = State();
    std::lock_guard guard(capture.lock);
    CopyBuffer(chain);
    return capture.original(chain, interval, flags);
}

// Replaces the Present entry in the table that chain points to. Chains of the same implementation
// share that table, so one replacement catches them all. Without a chain only the device is
// remembered.
void Remember(ID3D11Device* device, IDXGISwapChain* chain)
{
    Capture& capture = State();
    std::lock_guard guard(capture.lock);
    if (device) capture.device = device;
    if (!chain) return;
    void** table = *reinterpret_cast<void***>(chain);
    // A second chain usually finds the entry already replaced. Going on would store
    // CapturingPresent as its own original, and Present would then call itself.
    if (table[PresentSlot] == reinterpret_cast<void*>(CapturingPresent)) return;
    // Must be stored before the slot changes, since CapturingPresent calls through it.
    capture.original = reinterpret_cast<PresentFunction>(table[PresentSlot]);
    DWORD old;
    // The table normally lies in read-only memory and a plain write would fault. The second call
    // puts the former protection back; it needs an output pointer as well, for which old is used
    // again.
    VirtualProtect(static_cast<void*>(&table[PresentSlot]), sizeof(void*), PAGE_EXECUTE_READWRITE, &old);
    table[PresentSlot] = reinterpret_cast<void*>(CapturingPresent);
    VirtualProtect(static_cast<void*>(&table[PresentSlot]), sizeof(void*), old, &old);
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE type, HMODULE software,
                                                       UINT flags, const D3D_FEATURE_LEVEL* levels, UINT levelCount,
                                                       UINT sdk, ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                                                       ID3D11DeviceContext** context)
{
    auto create = SystemFunction<PFN_D3D11_CREATE_DEVICE>("D3D11CreateDevice");
    if (!create) return E_FAIL;
    HRESULT result = create(adapter, type, software, flags, levels, levelCount, sdk, device, level, context);
    // A caller may pass no device pointer just to probe for support; then there is nothing to
    // remember.
    if (SUCCEEDED(result) && device) Remember(*device, nullptr);
    return result;
}

__declspec(dllexport) HRESULT WINAPI D3D11CreateDeviceAndSwapChain(
    IDXGIAdapter* adapter, D3D_DRIVER_TYPE type, HMODULE software, UINT flags, const D3D_FEATURE_LEVEL* levels,
    UINT levelCount, UINT sdk, const DXGI_SWAP_CHAIN_DESC* chainDescription, IDXGISwapChain** chain,
    ID3D11Device** device, D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context)
{
    auto create = SystemFunction<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>("D3D11CreateDeviceAndSwapChain");
    if (!create) return E_FAIL;
    HRESULT result = create(adapter, type, software, flags, levels, levelCount, sdk, chainDescription, chain, device,
                            level, context);
    if (SUCCEEDED(result)) Remember(device ? *device : nullptr, chain ? *chain : nullptr);
    return result;
}

// The system's dxgi finds d3d11 by its bare name, so it reaches this library for these.
__declspec(dllexport) HRESULT WINAPI D3D11CoreRegisterLayers(const void* layers, DWORD count)
{
    auto forward = SystemFunction<HRESULT(WINAPI*)(const void*, DWORD)>("D3D11CoreRegisterLayers");
    return forward ? forward(layers, count) : E_FAIL;
}

__declspec(dllexport) SIZE_T WINAPI D3D11CoreGetLayeredDeviceSize(const void* layers, DWORD count)
{
    auto forward = SystemFunction<SIZE_T(WINAPI*)(const void*, DWORD)>("D3D11CoreGetLayeredDeviceSize");
    // The result is a size and not an HRESULT, so 0 stands for a lacking export here.
    return forward ? forward(layers, count) : 0;
}

__declspec(dllexport) HRESULT WINAPI D3D11CoreCreateLayeredDevice(const void* layers, DWORD count,
                                                                  const void* arguments, REFIID id, void** out)
{
    auto forward = SystemFunction<HRESULT(WINAPI*)(const void*, DWORD, const void*, REFIID, void**)>(
        "D3D11CoreCreateLayeredDevice");
    return forward ? forward(layers, count, arguments, id, out) : E_FAIL;
}

// For the test game: the last frame presented, as 32-bit pixels; the number of frames captured so far.
__declspec(dllexport) int HarnessCapturedFrame(uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height)
{
    Capture& capture = State();
    std::lock_guard guard(capture.lock);
    *width = capture.width;
    *height = capture.height;
    // Copies the whole frame or nothing. Size and count are given either way, so a caller can
    // first ask with a null buffer and then come back with enough room.
    if (pixels && capacity >= capture.pixels.size())
        std::memcpy(pixels, capture.pixels.data(), capture.pixels.size() * sizeof(uint32_t));
    return capture.frames;
}
}
