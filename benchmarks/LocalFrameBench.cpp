// local-frame: a 1280 x 720 frame of 2,000 draws drawn through Quorvel in local mode, unpaced, replayed by the local
// renderer in the same process and streamed as JPEG to a player on the video port, against the same frame on the
// system's device with a read-back and the JPEG encoding on a second thread. Both sides are pipelined: the time is
// that of a batch of frames until the last one has left the pipeline, per frame.

#include "Peers/VideoPlayer.h"
#include "Support/ChildGame.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT Width = 1280, Height = 720, Draws = 2000;
constexpr uint16_t VideoPort = 61790;

constexpr char Source[] = R"(
cbuffer Tint : register(b0) { float4 tint; };
float4 vs(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);
}
float4 ps(float4 position : SV_Position) : SV_Target { return tint * float4(position.xy / float2(1280, 720), 1, 1); }
)";

struct Scene : tests::SwapChainDevice {
    ComPtr<ID3D11VertexShader> vs;
    ComPtr<ID3D11PixelShader> ps;
    ComPtr<ID3D11Buffer> tint;

    bool Create(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create, HWND window)
    {
        if (FAILED(tests::CreateSwapChainDevice(create, window, Width, Height, *this))) return false;
        ComPtr<ID3DBlob> vsCode, psCode;
        if (FAILED(D3DCompile(Source, sizeof(Source) - 1, "bench", nullptr, nullptr, "vs", "vs_4_0", 0, 0, &vsCode,
                              nullptr)) ||
            FAILED(D3DCompile(Source, sizeof(Source) - 1, "bench", nullptr, nullptr, "ps", "ps_4_0", 0, 0, &psCode,
                              nullptr))) {
            return false;
        }
        device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &vs);
        device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &ps);
        D3D11_BUFFER_DESC tintDesc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        return SUCCEEDED(device->CreateBuffer(&tintDesc, nullptr, &tint)) && vs && ps;
    }

    // A grid of 2,000 small viewports, each drawn with its own tint.
    void Draw(uint64_t frame)
    {
        const float clear[4] = {0.1f, 0.1f, 0.1f, 1.0f};
        context->ClearRenderTargetView(target.Get(), clear);
        context->OMSetRenderTargets(1, target.GetAddressOf(), nullptr);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(vs.Get(), nullptr, 0);
        context->PSSetShader(ps.Get(), nullptr, 0);
        context->PSSetConstantBuffers(0, 1, tint.GetAddressOf());
        for (UINT i = 0; i < Draws; ++i) {
            D3D11_VIEWPORT viewport = {float(i % 50) * 25.6f, float(i - i % 50) / 50.0f * 18.0f, 25.6f, 18.0f, 0, 1};
            context->RSSetViewports(1, &viewport);
            const float value[4] = {float((i + frame) % 7) / 7.0f, float(i % 11) / 11.0f, 0.5f, 1.0f};
            context->UpdateSubresource(tint.Get(), 0, nullptr, value, 0, 0);
            context->Draw(3, 0);
        }
    }
};

HWND MakeWindow()
{
    return CreateWindowW(L"STATIC", L"LocalFrameBench", WS_OVERLAPPEDWINDOW, 0, 0, Width, Height, nullptr, nullptr,
                         nullptr, nullptr);
}

// The player: admitted with any token (none is configured), it acknowledges every frame it receives.
std::atomic<uint64_t> FramesAtPlayer{0};

void RunPlayer()
{
    peers::VideoPlayer player;
    for (int attempt = 0; attempt < 500 && !player.Connect(VideoPort); ++attempt) Sleep(10);
    if (!player.Connected() || !player.SendToken(std::string(64, 'p'))) return;
    for (;;) {
        auto message = player.Receive(std::chrono::seconds(60));
        if (!message) return;
        if (message->type != peers::VideoFrame) continue;
        player.SendAcknowledge(static_cast<uint32_t>(message->payload.size() + 8));
        FramesAtPlayer.fetch_add(1, std::memory_order_relaxed);
    }
}

// Quorvel in local mode, loaded once for the process: its properties file sits beside this program.
Scene* LocalScene()
{
    static Scene* scene = [] {
        auto create =
            tests::LoadQuorvelBesideProgram(R"({"Mode": "local", "Local": {"VideoPort": )" + std::to_string(VideoPort) +
                                            R"(}, "Performance": {"MaxFPS": 0}, "Profile": {"LogEnabled": false}})");
        auto made = std::make_unique<Scene>();
        if (!create || !made->Create(create, MakeWindow())) return static_cast<Scene*>(nullptr);
        std::thread(RunPlayer).detach();
        // The first frames carry the creations; the player is admitted meanwhile.
        for (uint64_t frame = 0; frame < 200 && FramesAtPlayer.load() < 5; ++frame) {
            made->Draw(frame);
            made->swapChain->Present(0, 0);
        }
        // Kept for the rest of the process: Quorvel's threads still use what it made.
        return made.release();
    }();
    return scene;
}

// Frames are pipelined on both sides, so each iteration is a batch of frames that ends when the last one has left
// the pipeline, and reports the time of one frame.
constexpr uint64_t Batch = 8;

void LocalFrameOurs(benchmark::State& state)
{
    Scene* scene = LocalScene();
    if (!scene) {
        state.SkipWithError("Quorvel's device could not be made");
        return;
    }
    uint64_t frame = 0, first = FramesAtPlayer.load();
    for (auto iteration : state) {
        (void)iteration;
        auto start = std::chrono::steady_clock::now();
        for (uint64_t i = 0; i < Batch; ++i) {
            scene->Draw(++frame);
            scene->swapChain->Present(0, 0);
        }
        // A frame leaves one frame late, so the batch is through when all but its last frame are at the player.
        for (DWORD waited = GetTickCount();
             FramesAtPlayer.load() + 1 < first + frame && GetTickCount() - waited < 30000;) {
            Sleep(0);
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / double(Batch));
    }
    state.counters["streamed"] = double(FramesAtPlayer.load() - first) / double(frame);
}

// The reference's second thread: encodes one frame at a time while the next is drawn.
class JpegThread {
public:
    JpegThread() : worker([this] { Run(); }) {}
    ~JpegThread()
    {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }
    // Waits until the frame handed over last is encoded.
    void Finish()
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return !pending; });
    }
    // Waits for the previous frame's encoding, then hands this one over.
    void Encode(std::vector<uint8_t>& pixels)
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return !pending; });
        frame.swap(pixels);
        pending = true;
        changed.notify_all();
    }

private:
    void Run()
    {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return pending || stopping; });
            if (stopping) return;
            guard.unlock();
            jpeg_compress_struct info{};
            jpeg_error_mgr errors{};
            info.err = jpeg_std_error(&errors);
            jpeg_create_compress(&info);
            unsigned char* out = nullptr;
            unsigned long size = 0;
            jpeg_mem_dest(&info, &out, &size);
            info.image_width = Width;
            info.image_height = Height;
            info.input_components = 4;
            info.in_color_space = JCS_EXT_RGBX;
            jpeg_set_defaults(&info);
            jpeg_set_quality(&info, 50, TRUE);
            jpeg_start_compress(&info, TRUE);
            while (info.next_scanline < Height) {
                JSAMPROW row = frame.data() + size_t(info.next_scanline) * Width * 4;
                jpeg_write_scanlines(&info, &row, 1);
            }
            jpeg_finish_compress(&info);
            jpeg_destroy_compress(&info);
            std::free(out);
            guard.lock();
            pending = false;
            changed.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint8_t> frame;
    bool pending = false;
    bool stopping = false;
    std::thread worker;
};

// One frame of the reference: drawn, copied to the CPU and handed to the encoding thread.
void DrawAndEncode(Scene& scene, ID3D11Texture2D* staging, ID3D11Texture2D* backBuffer, JpegThread& encoder,
                   std::vector<uint8_t>& pixels, uint64_t frame)
{
    scene.Draw(frame);
    scene.context->CopyResource(staging, backBuffer);
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (SUCCEEDED(scene.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        pixels.resize(size_t(Width) * Height * 4);
        for (UINT y = 0; y < Height; ++y) {
            std::memcpy(&pixels[size_t(y) * Width * 4], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                        Width * 4);
        }
        scene.context->Unmap(staging, 0);
        encoder.Encode(pixels);
    }
    scene.swapChain->Present(0, 0);
}

void LocalFrameReference(benchmark::State& state)
{
    static Scene* scene = [] {
        auto made = std::make_unique<Scene>();
        return made->Create(D3D11CreateDeviceAndSwapChain, MakeWindow()) ? made.release() : nullptr;
    }();
    if (!scene) {
        state.SkipWithError("the system device could not be made");
        return;
    }
    D3D11_TEXTURE2D_DESC stagingDesc = {
        Width, Height, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
    ComPtr<ID3D11Texture2D> staging;
    scene->device->CreateTexture2D(&stagingDesc, nullptr, &staging);
    JpegThread encoder;
    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    uint64_t frame = 0;
    for (auto iteration : state) {
        (void)iteration;
        auto start = std::chrono::steady_clock::now();
        for (uint64_t i = 0; i < Batch; ++i) {
            DrawAndEncode(*scene, staging.Get(), scene->backBuffer.Get(), encoder, pixels, ++frame);
        }
        encoder.Finish();
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / double(Batch));
    }
}

BENCHMARK(LocalFrameOurs)->Name("local-frame/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LocalFrameReference)->Name("local-frame/reference")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
