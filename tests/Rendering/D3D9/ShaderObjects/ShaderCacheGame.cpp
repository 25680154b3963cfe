// A game process for the shader cache across processes: through the library's exports it draws one vertex shader
// (constants addressed relatively) and one pixel shader, with the alpha test off and then on, presents, and writes a
// hash of the presented picture to the debugger as "pixels XXXXXXXX". It lives beside the forwarding d3d11.dll that
// copies each presented frame; a frame of the clear colour alone is written as "pixels clear". Exit code 0 when it
// could run.
//   ShaderCacheGame.exe <library path>

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;
using Create9 = IDirect3D9*(WINAPI*)(UINT);
using CapturedFrame = int (*)(uint32_t*, uint32_t, uint32_t*, uint32_t*);

// What the forwarding d3d11.dll beside the game copied from the last Present; the emulation has no read-back.
std::vector<uint32_t> LastFrame()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L'\\') + 1);
    HMODULE forwarder = GetModuleHandleW((folder + L"d3d11.dll").c_str());
    auto captured = reinterpret_cast<CapturedFrame>(
        reinterpret_cast<void*>(forwarder ? GetProcAddress(forwarder, "HarnessCapturedFrame") : nullptr));
    uint32_t width = 0, height = 0;
    if (!captured || captured(nullptr, 0, &width, &height) == 0) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    captured(pixels.data(), static_cast<uint32_t>(pixels.size()), &width, &height);
    return pixels;
}

// The shaders as tokens, so that the game runs without the compiler library too.
// vs_2_0: mova a0.x, c0.x; mul oD0, v1, c[a0.x + 1]; mov oPos, v0 (position and colour declared).
constexpr DWORD VertexTokens[] = {0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0x0200001F, 0x8000000A, 0x900F0001,
                                  0x0200002E, 0xB0010000, 0xA0000000, 0x04000005, 0xD00F0000, 0x90E40001, 0xA0E42001,
                                  0xB0000000, 0x02000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
// ps_2_0: mov oC0, v0 (colour declared).
constexpr DWORD PixelTokens[] = {0xFFFF0200, 0x0200001F, 0x80000000, 0x900F0000,
                                 0x02000001, 0x800F0800, 0x90E40000, 0x0000FFFF};

struct Vertex {
    float x, y, z;
    DWORD color;
};

int Run(const wchar_t* libraryPath)
{
    HMODULE library = LoadLibraryW(libraryPath);
    auto create =
        library ? reinterpret_cast<Create9>(reinterpret_cast<void*>(GetProcAddress(library, "CloudDirect3DCreate9")))
                : nullptr;
    if (!create) return 2;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ShaderCacheGame";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"ShaderCacheGame", L"shader cache", WS_OVERLAPPEDWINDOW, 0, 0, 96, 96, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ComPtr<IDirect3D9> direct3d;
    direct3d.Attach(create(D3D_SDK_VERSION));
    if (!direct3d || !window) return 3;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    ComPtr<IDirect3DDevice9> device;
    if (FAILED(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                      &device)))
        return 4;

    ComPtr<IDirect3DVertexShader9> vertexShader;
    ComPtr<IDirect3DPixelShader9> pixelShader;
    device->CreateVertexShader(VertexTokens, &vertexShader);
    device->CreatePixelShader(PixelTokens, &pixelShader);
    if (!vertexShader || !pixelShader) return 6;

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetVertexShader(vertexShader.Get());
    device->SetPixelShader(pixelShader.Get());
    const float constants[3][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0.75f, 0.5f, 1}};
    device->SetVertexShaderConstantF(0, &constants[0][0], 3);
    const Vertex quad[] = {
        {-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0x8000FF00}, {-1, -1, 0.5f, 0x400000FF}, {1, -1, 0.5f, 0xFFFFFFFF}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    // The alpha test makes a second pixel shader variant; the vertex shader's stays the one.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    const Vertex half[] = {
        {0, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0x10FFFFFF}, {0, -1, 0.5f, 0xFF000000}, {1, -1, 0.5f, 0x10000000}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, half, sizeof(Vertex));

    device->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<uint32_t> pixels = LastFrame();
    if (pixels.empty()) return 7;
    uint32_t hash = 2166136261u;
    for (uint32_t pixel : pixels) hash = (hash ^ (pixel & 0xFFFFFF)) * 16777619u;
    bool clear = true;
    for (uint32_t pixel : pixels) clear = clear && (pixel & 0xFFFFFF) == 0x203040;
    char line[64];
    std::snprintf(line, sizeof(line), clear ? "pixels clear\n" : "pixels %08x\n", hash);
    OutputDebugStringA(line);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return argc < 2 ? 1 : Run(argv[1]);
}
