// Draws that switch among 100 game shader pairs already made, through the emulation on the system's Direct3D 11
// against the same loop on the system's Direct3D 9; and the first use of a 50-instruction shader pair found in the
// cache file against its first use with an empty cache.
#include "Rendering/D3D9/Draw/SceneDevices.h"
#include "Rendering/D3D9/ShaderCache/ShaderCache.h"
#include "Rendering/D3D9/Shaders/ShaderAssembler.h"

#include <benchmark/benchmark.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

constexpr int Pairs = 100;
constexpr int DrawsPerFrame = 1000;

struct Vertex {
    float x, y, z;
    DWORD color;
};

class ShaderFrame {
public:
    explicit ShaderFrame(bool emulated) : device(emulated ? tests::Judge::Emulation : tests::Judge::System)
    {
        if (!device) return;
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // Each pair differs by its constants, so that every one is a shader of its own.
        for (int i = 0; i < Pairs; ++i) {
            std::string shade = std::to_string(static_cast<float>(i) / Pairs);
            std::string errors;
            std::vector<uint32_t> vertex = tests::Assemble("vs_2_0\ndcl_position v0\ndcl_color v1\n"
                                                           "def c10, " +
                                                               shade +
                                                               ", 0.05, 0, 0\n"
                                                               "add oPos, v0, c0\nmad oD0, v1, c10.x, c10.y\n",
                                                           errors);
            std::vector<uint32_t> pixel = tests::Assemble(
                "ps_2_0\ndcl v0\ndef c10, " + shade + ", 1, 0.5, 1\nmul r0, v0, c10\nmov oC0, r0\n", errors);
            if (vertex.empty() || pixel.empty()) return;
            device->CreateVertexShader(reinterpret_cast<const DWORD*>(vertex.data()), &vertexShaders[i]);
            device->CreatePixelShader(reinterpret_cast<const DWORD*>(pixel.data()), &pixelShaders[i]);
            if (!vertexShaders[i] || !pixelShaders[i]) return;
        }
        ready = true;
    }

    ~ShaderFrame()
    {
        for (int i = 0; i < Pairs; ++i) {
            vertexShaders[i].Reset();
            pixelShaders[i].Reset();
        }
    }

    bool Ready() const { return ready; }
    IDirect3DDevice9* Device() const { return device.Get(); }

    void Draw()
    {
        static const Vertex quad[] = {{-0.05f, -0.05f, 0.5f, 0xFFFFFFFF},
                                      {0.05f, -0.05f, 0.5f, 0xFFFFFFFF},
                                      {-0.05f, 0.05f, 0.5f, 0xFFFFFFFF},
                                      {0.05f, 0.05f, 0.5f, 0xFFFFFFFF}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < DrawsPerFrame; ++i) {
            int row = i / 40;
            const float offset[4] = {static_cast<float>(i % 40) * 0.05f - 1.0f, static_cast<float>(row) * 0.08f - 1.0f,
                                     0, 0};
            device->SetVertexShader(vertexShaders[i % Pairs].Get());
            device->SetPixelShader(pixelShaders[(i * 7) % Pairs].Get());
            device->SetVertexShaderConstantF(0, offset, 1);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    bool ready = false;
    tests::SceneDevice device;
    ComPtr<IDirect3DVertexShader9> vertexShaders[Pairs];
    ComPtr<IDirect3DPixelShader9> pixelShaders[Pairs];
};

void Run(benchmark::State& state, bool emulated)
{
    ShaderFrame frame(emulated);
    if (!frame.Ready()) {
        state.SkipWithError("no device or no shaders");
        return;
    }
    // The first frame makes every variant; the loop measures switching among shaders already made.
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

BENCHMARK(Ours)->Name("shader-switch/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->Name("shader-switch/reference")->Unit(benchmark::kMillisecond);

// Fifty arithmetic instructions in each stage.
std::string LongShader(const char* head, const char* tail)
{
    std::string text = head;
    for (int i = 0; i < 48; ++i) text += (i % 2) ? "mad r0, r0, c1, c2\n" : "mul r0, r0, c3\n";
    return text + tail;
}

class CachedFirstUse {
public:
    CachedFirstUse() : emulated(true)
    {
        std::string errors;
        vertexTokens = tests::Assemble(
            LongShader("vs_2_0\ndcl_position v0\ndcl_color v1\nmov r0, v1\n", "mov oD0, r0\nmov oPos, v0\n"), errors);
        pixelTokens = tests::Assemble(LongShader("ps_2_0\ndcl v0\nmov r0, v0\n", "mov oC0, r0\n"), errors);
        // The cache file lies in the current folder: give it one of its own.
        folder = std::filesystem::temp_directory_path() / "shader-cached-bench";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::current_path(folder, ignored);
    }
    ~CachedFirstUse()
    {
        tevra::ShaderCache::Destroy();
        std::error_code ignored;
        std::filesystem::current_path(folder.parent_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    bool Ready() const { return emulated.Ready() && !vertexTokens.empty() && !pixelTokens.empty(); }

    // As a new process finds it: the cache opened again, with the file as the last process left it or emptied.
    void Reopen(bool emptyFile)
    {
        tevra::ShaderCache::Destroy();
        if (emptyFile) {
            std::error_code ignored;
            std::filesystem::remove(folder / "shader_cache.sqlite", ignored);
        }
        tevra::ShaderCache::Create();
    }

    // Shader objects of their own, so that no variant is made yet.
    void MakeShaders(ComPtr<IDirect3DVertexShader9>& vertex, ComPtr<IDirect3DPixelShader9>& pixel)
    {
        emulated.Device()->CreateVertexShader(reinterpret_cast<const DWORD*>(vertexTokens.data()), &vertex);
        emulated.Device()->CreatePixelShader(reinterpret_cast<const DWORD*>(pixelTokens.data()), &pixel);
    }

    void Draw(IDirect3DVertexShader9* vertex, IDirect3DPixelShader9* pixel)
    {
        static const Vertex quad[] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFF},
                                      {0.5f, -0.5f, 0.5f, 0xFFFFFFFF},
                                      {-0.5f, 0.5f, 0.5f, 0xFFFFFFFF},
                                      {0.5f, 0.5f, 0.5f, 0xFFFFFFFF}};
        IDirect3DDevice9* device = emulated.Device();
        device->SetVertexShader(vertex);
        device->SetPixelShader(pixel);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }

private:
    ShaderFrame emulated;
    std::vector<uint32_t> vertexTokens;
    std::vector<uint32_t> pixelTokens;
    std::filesystem::path folder;
};

void FirstUse(benchmark::State& state, bool cached)
{
    CachedFirstUse bench;
    if (!bench.Ready()) {
        state.SkipWithError("no device or no shaders");
        return;
    }
    // Fill the file once.
    bench.Reopen(true);
    {
        ComPtr<IDirect3DVertexShader9> vertex;
        ComPtr<IDirect3DPixelShader9> pixel;
        bench.MakeShaders(vertex, pixel);
        bench.Draw(vertex.Get(), pixel.Get());
    }
    while (state.KeepRunning()) {
        state.PauseTiming();
        bench.Reopen(!cached);
        ComPtr<IDirect3DVertexShader9> vertex;
        ComPtr<IDirect3DPixelShader9> pixel;
        bench.MakeShaders(vertex, pixel);
        state.ResumeTiming();
        bench.Draw(vertex.Get(), pixel.Get());
    }
}

void CachedOurs(benchmark::State& state)
{
    FirstUse(state, true);
}

void CachedReference(benchmark::State& state)
{
    FirstUse(state, false);
}

BENCHMARK(CachedOurs)->Name("shader-cached/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CachedReference)->Name("shader-cached/reference")->Unit(benchmark::kMillisecond);

}  // namespace
