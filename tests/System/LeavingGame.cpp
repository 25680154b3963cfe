// A stand-in game that streams in local mode and then leaves in the way that its first argument names, once the
// file "leave" appears in its current folder:
//   return       main returns with the device, its context and the swap chain still held;
//   exit-thread  another thread calls ExitProcess while the main thread goes on presenting;
//   free         the game releases its objects, frees the library and returns;
//   return-busy  main returns while two more threads of the game keep working inside the system (one looking up
//                a function through the loader, one asking the window system for the cursor);
//   stay         the game only presents, until something outside ends it (or a minute has passed).
// The second argument is the path of Quorvel.dll, so that the game itself may live in a scratch folder, or "system"
// for the same Direct3D 11 game on the system's Direct3D 11 alone. A third argument "d3d9" makes it a Direct3D 9 game
// on the library's emulation (whose Direct3D 11 must reach the library through forwarding libraries beside the game);
// without it the game uses Direct3D 11. After its first frame the game writes the file "presenting".

#include "Support/ChildGame.h"

#include <windows.h>

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>

namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT Size = 128;

[[noreturn]] void Fail(int code, const char* what)
{
    char line[160];
    std::snprintf(line, sizeof(line), "LeavingGame: %s\n", what);
    OutputDebugStringA(line);
    ExitProcess(code);
}

bool LeaveAsked()
{
    return GetFileAttributesW(L"leave") != INVALID_FILE_ATTRIBUTES;
}

FARPROC Export(HMODULE library, const char* name)
{
    FARPROC function = GetProcAddress(library, name);
    if (!function) Fail(1, "the library lacks a device export");
    return function;
}

// The game's device; each frame is of a colour that changes, so that each frame is new to the encoder.
class Graphics {
public:
    virtual ~Graphics() = default;
    virtual void Present(unsigned frame) = 0;
};

class D3D11Graphics final : public Graphics {
public:
    D3D11Graphics(HMODULE library, bool bare, HWND window)
    {
        auto create = reinterpret_cast<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(reinterpret_cast<void*>(
            Export(library, bare ? "D3D11CreateDeviceAndSwapChain" : "CloudD3D11CreateDeviceAndSwapChain")));
        if (FAILED(tests::CreateSwapChainDevice(create, window, Size, Size, g, DXGI_FORMAT_B8G8R8A8_UNORM))) {
            Fail(2, "creating the device and its target view");
        }
    }
    void Present(unsigned frame) override
    {
        const float colour[4] = {float(frame % 64) / 64.0f, 0.5f, 0.25f, 1.0f};
        g.context->ClearRenderTargetView(g.target.Get(), colour);
        g.swapChain->Present(0, 0);
    }

private:
    tests::SwapChainDevice g;
};

class D3D9Graphics final : public Graphics {
public:
    D3D9Graphics(HMODULE quorvel, HWND window)
    {
        using Create9 = IDirect3D9*(WINAPI*)(UINT);
        auto create = reinterpret_cast<Create9>(reinterpret_cast<void*>(Export(quorvel, "CloudDirect3DCreate9")));
        direct3D.Attach(create(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = Size;
        parameters.BackBufferHeight = Size;
        parameters.Windowed = TRUE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        if (!direct3D || FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                       &parameters, &device))) {
            Fail(2, "creating the Direct3D 9 device");
        }
    }
    void Present(unsigned frame) override
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB((frame % 64) * 4, 128, 64), 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    ComPtr<IDirect3D9> direct3D;
    ComPtr<IDirect3DDevice9> device;
};

// A game's own work between its calls into the system.
void Work()
{
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < 2000; ++i) sum = sum + i;
}

// Threads that keep calling into the system, where the exit finds them holding its locks.
void StartThreadsWorkingInTheSystem()
{
    std::thread([] {
        const HMODULE system = GetModuleHandleW(L"kernel32.dll");
        for (;;) {
            GetProcAddress(system, "ExitProcess");
            Work();
        }
    }).detach();
    std::thread([] {
        for (;;) {
            POINT cursor;
            GetCursorPos(&cursor);
            Work();
        }
    }).detach();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) Fail(1, "usage: LeavingGame way Quorvel.dll [d3d9]");
    const std::wstring way = argv[1];
    const bool d3d9 = argc > 3 && std::wstring(argv[3]) == L"d3d9";
    HWND window = CreateWindowW(L"STATIC", L"LeavingGame", WS_OVERLAPPEDWINDOW, 0, 0, Size, Size, nullptr, nullptr,
                                nullptr, nullptr);
    const bool bare = std::wstring(argv[2]) == L"system";
    HMODULE library =
        bare ? LoadLibraryW(L"d3d11.dll") : LoadLibraryExW(argv[2], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!window || !library) Fail(1, "loading the library");
    std::unique_ptr<Graphics> g;
    if (d3d9 && !bare) {
        g = std::make_unique<D3D9Graphics>(library, window);
    } else {
        g = std::make_unique<D3D11Graphics>(library, bare, window);
    }

    if (way == L"exit-thread") {
        std::thread([] {
            while (!LeaveAsked()) Sleep(5);
            ExitProcess(0);
        }).detach();
    }
    if (way == L"return-busy") StartThreadsWorkingInTheSystem();
    const bool watch = way == L"return" || way == L"return-busy" || way == L"free";
    for (DWORD start = GetTickCount(), frame = 0; GetTickCount() - start < 60000; ++frame) {
        if (watch && LeaveAsked()) break;
        g->Present(frame);
        if (frame == 0) CloseHandle(CreateFileW(L"presenting", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    if (!watch) return 4;  // nothing ended the game in a minute
    if (way == L"free") {
        g.reset();
        if (!FreeLibrary(library)) Fail(5, "freeing the library");
        return 0;
    }
    // The objects are left to the process's end, as many games leave them.
    [[maybe_unused]] Graphics* left = g.release();
    return 0;  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): left on purpose, see above
}
