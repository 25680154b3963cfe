// A frame of 2,000 draws with state, texture and transform changes on a small target, through the emulation on the
// system's Direct3D 11 against the same frame on the system's Direct3D 9. d3d9-frame runs on a device with an
// automatic depth-stencil surface and the depth test on, as nearly every game does; d3d9-frame-nodepth on one
// without a depth buffer.
#include "Rendering/D3D9/Direct3D/CloudDirect3D9.h"

#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <wrl/client.h>

namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT Size = 64;
constexpr int DrawsPerFrame = 2000;

struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v;
};

class Frame {
public:
    Frame(bool emulated, bool depth) : depth(depth)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"D3D9BenchWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowW(L"D3D9BenchWindow", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, Size + 16, Size + 40, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        if (emulated) {
            tevra::CloudDirect3D9* made = nullptr;
            if (SUCCEEDED(tevra::CloudDirect3D9::Create(D3D_SDK_VERSION, false, &made))) direct3d.Attach(made);
        } else {
            direct3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
        }
        if (!direct3d) return;
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = Size;
        parameters.BackBufferHeight = Size;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        parameters.EnableAutoDepthStencil = depth ? TRUE : FALSE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &parameters, &device);
        if (!device) return;
        for (int i = 0; i < 2; ++i) {
            device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i], nullptr);
            D3DLOCKED_RECT locked{};
            textures[i]->LockRect(0, &locked, nullptr, 0);
            for (int y = 0; y < 16; ++y) {
                auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < 16; ++x) row[x] = i ? 0xFF0080FF + x : 0x80FF8000 + y;
            }
            textures[i]->UnlockRect(0);
        }
        device->SetRenderState(D3DRS_ZENABLE, depth ? D3DZB_TRUE : D3DZB_FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    }

    ~Frame()
    {
        textures[0].Reset();
        textures[1].Reset();
        device.Reset();
        direct3d.Reset();
        if (window) DestroyWindow(window);
    }

    bool Ready() const { return device != nullptr; }

    void Draw()
    {
        static const Vertex quad[] = {{-0.05f, -0.05f, 0.5f, 0xFFFFFFFF, 0, 0},
                                      {0.05f, -0.05f, 0.5f, 0xFFFFFFFF, 1, 0},
                                      {-0.05f, 0.05f, 0.5f, 0xFFFFFFFF, 0, 1},
                                      {0.05f, 0.05f, 0.5f, 0xFFFFFFFF, 1, 1}};
        device->Clear(0, nullptr, depth ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = 1.0f;
        for (int i = 0; i < DrawsPerFrame; ++i) {
            world._41 = static_cast<float>(i % 40) * 0.05f - 1.0f;
            int row = i / 40;
            world._42 = static_cast<float>(row) * 0.04f - 1.0f;
            // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): the world matrices lie past the enumeration
            device->SetTransform(D3DTS_WORLD, &world);
            device->SetTexture(0, textures[i & 1].Get());
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, (i & 2) ? TRUE : FALSE);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    bool depth;
    HWND window = nullptr;
    ComPtr<IDirect3D9> direct3d;
    ComPtr<IDirect3DDevice9> device;
    ComPtr<IDirect3DTexture9> textures[2];
};

void Run(benchmark::State& state, bool emulated, bool depth)
{
    Frame frame(emulated, depth);
    if (!frame.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    frame.Draw();
    while (state.KeepRunning()) frame.Draw();
}

BENCHMARK_CAPTURE(Run, ours, true, true)->Name("d3d9-frame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, reference, false, true)->Name("d3d9-frame/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, ours, true, false)->Name("d3d9-frame-nodepth/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, reference, false, false)->Name("d3d9-frame-nodepth/reference")->Unit(benchmark::kMillisecond);

}  // namespace
