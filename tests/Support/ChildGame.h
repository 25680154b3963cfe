#pragma once
// What the small programs that tests and benchmarks run as games share: a line of debug output (which the test's
// debugger collects), a Direct3D 11 device with a swap chain on a window, and Quorvel loaded in local mode.

#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tests {

inline void PrintV(bool newline, const char* format, va_list arguments)
{
    char line[1024];
    int length = std::vsnprintf(line, sizeof(line) - 1, format, arguments);
    if (newline && length >= 0) {
        size_t end = static_cast<size_t>(length) < sizeof(line) - 2 ? static_cast<size_t>(length) : sizeof(line) - 2;
        line[end] = '\n';
        line[end + 1] = '\0';
    }
    OutputDebugStringA(line);
}

// The text as it is formatted.
inline void Print(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
inline void Print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintV(false, format, arguments);
    va_end(arguments);
}

// The text and a line break.
inline void PrintLine(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
inline void PrintLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintV(true, format, arguments);
    va_end(arguments);
}

struct SwapChainDevice {
    Microsoft::WRL::ComPtr<ID3D11Device> device;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> context;
    Microsoft::WRL::ComPtr<IDXGISwapChain> swapChain;
    Microsoft::WRL::ComPtr<ID3D11Texture2D> backBuffer;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> target;
};

// A windowed swap chain of one back buffer at 60 Hz on the window.
inline DXGI_SWAP_CHAIN_DESC SwapChainDescription(HWND window, UINT width, UINT height,
                                                 DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM)
{
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc = {width, height, {60, 1}, format};
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    return desc;
}

// A hardware device with that swap chain, made by the given entry point (the system's or Quorvel's), and a view of
// the back buffer. The first failure is returned.
inline HRESULT CreateSwapChainDevice(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create, HWND window, UINT width,
                                     UINT height, SwapChainDevice& made,
                                     DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM)
{
    DXGI_SWAP_CHAIN_DESC desc = SwapChainDescription(window, width, height, format);
    HRESULT result = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &desc,
                            &made.swapChain, &made.device, nullptr, &made.context);
    if (SUCCEEDED(result)) result = made.swapChain->GetBuffer(0, IID_PPV_ARGS(&made.backBuffer));
    if (SUCCEEDED(result)) result = made.device->CreateRenderTargetView(made.backBuffer.Get(), nullptr, &made.target);
    return result;
}

// Quorvel.dll loaded by the search order (beside the program first), and its device entry point, or null.
inline PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN LoadQuorvelDeviceEntry()
{
    HMODULE quorvel = LoadLibraryW(L"Quorvel.dll");
    if (!quorvel) return nullptr;
    return reinterpret_cast<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(
        reinterpret_cast<void*>(GetProcAddress(quorvel, "CloudD3D11CreateDeviceAndSwapChain")));
}

// Quorvel in local mode for a program that is its own game: writes the properties file beside the program with the
// given "Cloud" object, makes the program's folder the current one (Quorvel keeps its shader cache there), loads
// Quorvel.dll and hands back its device entry point, or null.
inline PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN LoadQuorvelBesideProgram(const std::string& cloud)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path, length);
    std::wstring properties = program.substr(0, program.size() > 4 ? program.size() - 4 : program.size());
    properties += L".CloudProperties.json";
    SetCurrentDirectoryW(program.substr(0, program.find_last_of(L'\\') + 1).c_str());
    FILE* file = _wfopen(properties.c_str(), L"wb");
    if (!file) return nullptr;
    std::fprintf(file, "{\"Cloud\": %s}", cloud.c_str());
    std::fclose(file);
    return LoadQuorvelDeviceEntry();
}

}  // namespace tests
