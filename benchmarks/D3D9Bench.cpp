// A frame of 2,000 draws with state, texture and transform changes on a small target, through the emulation on the
// system's Direct3D 11 against the same frame on the system's Direct3D 9.
#include "Rendering/D3D9/Draw/SceneDevices.h"

#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <wrl/client.h>

namespace {

using Microsoft::WRL::ComPtr;

constexpr int DrawsPerFrame = 2000;

struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v;
};

class Frame {
public:
    explicit Frame(bool emulated) : device(emulated ? tests::Judge::Emulation : tests::Judge::System)
    {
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
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    }

    bool Ready() const { return static_cast<bool>(device); }

    void Draw()
    {
        static const Vertex quad[] = {{-0.05f, -0.05f, 0.5f, 0xFFFFFFFF, 0, 0},
                                      {0.05f, -0.05f, 0.5f, 0xFFFFFFFF, 1, 0},
                                      {-0.05f, 0.05f, 0.5f, 0xFFFFFFFF, 0, 1},
                                      {0.05f, 0.05f, 0.5f, 0xFFFFFFFF, 1, 1}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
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
    tests::SceneDevice device;
    ComPtr<IDirect3DTexture9> textures[2];  // released before the device
};

void Run(benchmark::State& state, bool emulated)
{
    Frame frame(emulated);
    if (!frame.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    frame.Draw();
    while (state.KeepRunning()) frame.Draw();
}

void Ours(benchmark::State& state)
{
    Run(state, true);
}

void Reference(benchmark::State& state)
{
    Run(state, false);
}

BENCHMARK(Ours)->Name("d3d9-frame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->Name("d3d9-frame/reference")->Unit(benchmark::kMillisecond);

}  // namespace
