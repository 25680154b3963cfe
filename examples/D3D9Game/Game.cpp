// A small Direct3D 9 game: a spinning textured square over a moving background, drawn with the fixed-function
// pipeline from a vertex and an index buffer, and a smaller one beside it drawn with the game's own vertex and pixel
// shaders. It runs until its window closes, or for the number of frames given. The arrow keys move the big square a
// step to the left or right, Space turns the background red while it is held and rings a chime (one also rings at the
// start), and F5 saves where the square stands in Documents\My Games\Direct3D 9 example\square.sav.

#include "Chimes.h"
#include "SavedGame.h"

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

using Microsoft::WRL::ComPtr;

constexpr int Width = 800;
constexpr int Height = 600;

struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v;
};
constexpr DWORD VertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr float Step = 0.25f;  // how far an arrow key moves the big square

// What the player has done: where the square stands, whether Space is held, and what is still to be answered.
struct Player {
    int steps = 0;
    bool red = false;
    bool chime = false;
    bool save = false;
} ThePlayer;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        const bool down = message == WM_KEYDOWN;
        const bool repeat = (lParam & (1 << 30)) != 0;
        if (wParam == VK_SPACE) {
            ThePlayer.chime = ThePlayer.chime || (down && !ThePlayer.red);
            ThePlayer.red = down;
        } else if (down && !repeat && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
            ThePlayer.steps += wParam == VK_RIGHT ? 1 : -1;
        } else if (down && wParam == VK_F5) {
            ThePlayer.save = true;
        }
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

D3DMATRIX Identity()
{
    D3DMATRIX matrix{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    return matrix;
}

ComPtr<IDirect3DTexture9> MakeTexture(IDirect3DDevice9* device)
{
    ComPtr<IDirect3DTexture9> texture;
    if (FAILED(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    for (int y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 64; ++x) row[x] = ((x / 8 + y / 8) & 1) ? 0xFFFFFFFF : 0xFF3060C0;
    }
    texture->UnlockRect(0);
    return texture;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX product{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k) product.m[row][column] += a.m[row][k] * b.m[k][column];
    return product;
}

// vs_2_0: m4x4 oPos, v0, c0; mul oD0, v1, c4; mov oT0, v2 (position, colour and texture coordinate declared).
constexpr DWORD VertexShaderTokens[] = {0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0x0200001F, 0x8000000A,
                                        0x900F0001, 0x0200001F, 0x80000005, 0x900F0002, 0x03000014, 0xC00F0000,
                                        0x90E40000, 0xA0E40000, 0x03000005, 0xD00F0000, 0x90E40001, 0xA0E40004,
                                        0x02000001, 0xE00F0000, 0x90E40002, 0x0000FFFF};

// ps_2_0: texld r0, t0, s0; mul r0, r0, v0; mov oC0, r0.
constexpr DWORD PixelShaderTokens[] = {0xFFFF0200, 0x0200001F, 0x80000000, 0xB0030000, 0x0200001F, 0x80000000,
                                       0x900F0000, 0x0200001F, 0x90000000, 0xA00F0800, 0x03000042, 0x800F0000,
                                       0xB0E40000, 0xA0E40800, 0x03000005, 0x800F0000, 0x80E40000, 0x90E40000,
                                       0x02000001, 0x800F0800, 0x80E40000, 0x0000FFFF};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int show)
{
    long frames = arguments && *arguments ? std::wcstol(arguments, nullptr, 10) : 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"QuorvelD3D9Game";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, Width, Height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window =
        CreateWindowW(L"QuorvelD3D9Game", L"Direct3D 9 example", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);

    ComPtr<IDirect3D9> direct3d;
    direct3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    if (!direct3d) return 2;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ComPtr<IDirect3DDevice9> device;
    if (FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &parameters, &device)))
        return 3;

    ComPtr<IDirect3DVertexBuffer9> vertices;
    ComPtr<IDirect3DIndexBuffer9> indices;
    device->CreateVertexBuffer(4 * sizeof(Vertex), 0, VertexFormat, D3DPOOL_MANAGED, &vertices, nullptr);
    device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    if (!vertices || !indices) return 4;
    const Vertex square[] = {{-1, -1, 0, 0xFFFF8080, 0, 1},
                             {-1, 1, 0, 0xFF80FF80, 0, 0},
                             {1, 1, 0, 0xFF8080FF, 1, 0},
                             {1, -1, 0, 0xFFFFFFFF, 1, 1}};
    const WORD list[] = {0, 1, 2, 0, 2, 3};
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, square, sizeof(square));
    vertices->Unlock();
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, list, sizeof(list));
    indices->Unlock();
    ComPtr<IDirect3DTexture9> texture = MakeTexture(device.Get());
    ComPtr<IDirect3DVertexShader9> vertexShader;
    ComPtr<IDirect3DPixelShader9> pixelShader;
    device->CreateVertexShader(VertexShaderTokens, &vertexShader);
    device->CreatePixelShader(PixelShaderTokens, &pixelShader);
    if (!vertexShader || !pixelShader) return 5;

    // A camera 4 units back looking at the origin, and a 60-degree perspective for the window's shape.
    D3DMATRIX view = Identity();
    view._43 = 4.0f;
    D3DMATRIX projection{};
    float nearZ = 0.1f;
    float farZ = 100.0f;
    float scale = 1.0f / std::tan(3.14159265f / 6.0f);
    projection._11 = scale * Height / Width;
    projection._22 = scale;
    projection._33 = farZ / (farZ - nearZ);
    projection._34 = 1.0f;
    projection._43 = -nearZ * farZ / (farZ - nearZ);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

    Chimes chimes;
    chimes.Start();
    chimes.Ring(523.25f);
    MSG message{};
    for (long frame = 0; frames == 0 || frame < frames; ++frame) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (ThePlayer.chime) chimes.Ring(783.99f);
        ThePlayer.chime = false;
        const float x = Step * static_cast<float>(ThePlayer.steps);
        if (ThePlayer.save) {
            ThePlayer.save = false;
            char text[48];
            std::snprintf(text, sizeof(text), "square %.2f\n", x);
            WriteSavedGame(L"Direct3D 9 example", L"square.sav", text);
        }
        float time = static_cast<float>(frame) / 60.0f;
        BYTE shade = static_cast<BYTE>(64 + 48 * std::sin(time));
        const D3DCOLOR background =
            ThePlayer.red ? D3DCOLOR_XRGB(224, 32, 24) : D3DCOLOR_XRGB(shade / 2, shade / 2, shade);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        device->BeginScene();
        D3DMATRIX world = Identity();
        world._11 = world._33 = std::cos(time);
        world._13 = -std::sin(time);
        world._31 = std::sin(time);
        world._41 = x;
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): the world matrices lie past the enumeration
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTexture(0, texture.Get());
        device->SetFVF(VertexFormat);
        device->SetStreamSource(0, vertices.Get(), 0, sizeof(Vertex));
        device->SetIndices(indices.Get());
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);

        // The small square: half the size, to the right, spinning the other way and pulsing in colour. The shader
        // takes the whole transform in c0 to c3, transposed for m4x4, and the tint in c4.
        D3DMATRIX orbit = Identity();
        orbit._11 = orbit._33 = 0.5f * std::cos(-2.0f * time);
        orbit._13 = -0.5f * std::sin(-2.0f * time);
        orbit._31 = 0.5f * std::sin(-2.0f * time);
        orbit._22 = 0.5f;
        orbit._41 = 1.6f;
        D3DMATRIX transform = Multiply(Multiply(orbit, view), projection);
        float constants[5][4];
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) constants[row][column] = transform.m[column][row];
        float pulse = 0.75f + 0.25f * std::sin(3.0f * time);
        const float tint[4] = {pulse, 1.0f, 1.0f - pulse / 2, 1.0f};
        std::memcpy(constants[4], tint, sizeof(tint));
        device->SetVertexShader(vertexShader.Get());
        device->SetPixelShader(pixelShader.Get());
        device->SetVertexShaderConstantF(0, &constants[0][0], 5);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    return 0;
}
