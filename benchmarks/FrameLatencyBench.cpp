// frame-latency: the median time from a local-mode game's Present to the whole frame at the player, at
// Cloud.Performance.MaxFPS 60, against one frame period (the median time between two of the game's paced Presents).
// A frame leaves one frame late by design. Each frame's clear colour names it (its number modulo 32 in red), so that
// the player can tell which Present a decoded frame belongs to. Both sides report the medians of one recorded run.

#include "Peers/VideoPlayer.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace {

using Microsoft::WRL::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr UINT Width = 1280, Height = 720;
constexpr uint16_t VideoPort = 61792;
constexpr int Frames = 240;
constexpr int Names = 32;

struct Arrival {
    Clock::time_point at;
    int name;  // the red value divided by 8, or -1 when the frame could not be read
};

std::mutex ArrivalLock;
std::vector<Arrival> Arrivals;

struct DecodeTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// The red value of the frame's centre, or -1.
int CentreRed(const std::vector<uint8_t>& file)
{
    jpeg_decompress_struct info{};
    DecodeTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<DecodeTrap*>(common->err)->back, 1);
    };
    if (setjmp(trap.back)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> row(size_t(info.output_width) * 3);
    int red = -1;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows = row.data();
        bool centre = info.output_scanline == info.output_height / 2;
        jpeg_read_scanlines(&info, &rows, 1);
        if (centre) red = row[size_t(info.output_width / 2) * 3];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return red;
}

void RunPlayer()
{
    peers::VideoPlayer player;
    for (int attempt = 0; attempt < 500 && !player.Connect(VideoPort); ++attempt) Sleep(10);
    if (!player.Connected() || !player.SendToken(std::string(64, 'p'))) return;
    for (;;) {
        auto message = player.Receive(std::chrono::seconds(30));
        if (!message) return;
        if (message->type != peers::VideoFrame) continue;
        Clock::time_point at = Clock::now();
        player.SendAcknowledge(static_cast<uint32_t>(message->payload.size() + 8));
        int red = CentreRed(message->payload);
        std::lock_guard guard(ArrivalLock);
        Arrivals.push_back({at, red < 0 ? -1 : (red + 4) / 8 % Names});
    }
}

struct Samples {
    std::vector<double> latencies;  // seconds
    std::vector<double> periods;    // seconds
};

// One run of the game in local mode, paced at 60 frames a second, with its player.
const Samples& Recorded()
{
    static const Samples samples = [] {
        Samples out;
        wchar_t path[MAX_PATH];
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring properties(path, length > 4 ? length - 4 : length);
        properties += L".CloudProperties.json";
        // What Quorvel writes beside the game (the shader cache) goes beside this program.
        std::wstring folder(path, length);
        folder.resize(folder.find_last_of(L'\\') + 1);
        SetCurrentDirectoryW(folder.c_str());
        if (FILE* file = _wfopen(properties.c_str(), L"wb")) {
            std::fprintf(file,
                         R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": %u}, "Performance": {"MaxFPS": 60},
                           "Profile": {"LogEnabled": false}}})",
                         unsigned(VideoPort));
            std::fclose(file);
        }
        HMODULE quorvel = LoadLibraryW(L"Quorvel.dll");
        auto create = quorvel ? reinterpret_cast<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(reinterpret_cast<void*>(
                                    GetProcAddress(quorvel, "CloudD3D11CreateDeviceAndSwapChain")))
                              : nullptr;
        HWND window = CreateWindowW(L"STATIC", L"FrameLatencyBench", WS_OVERLAPPEDWINDOW, 0, 0, Width, Height, nullptr,
                                    nullptr, nullptr, nullptr);
        DXGI_SWAP_CHAIN_DESC desc = {};
        desc.BufferDesc = {Width, Height, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM};
        desc.SampleDesc = {1, 0};
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 1;
        desc.OutputWindow = window;
        desc.Windowed = TRUE;
        ComPtr<IDXGISwapChain> swapChain;
        ComPtr<ID3D11Device> device;
        ComPtr<ID3D11DeviceContext> context;
        ComPtr<ID3D11Texture2D> backBuffer;
        ComPtr<ID3D11RenderTargetView> target;
        if (!create || FAILED(create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                     &desc, &swapChain, &device, nullptr, &context))) {
            return out;
        }
        swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer));
        device->CreateRenderTargetView(backBuffer.Get(), nullptr, &target);
        std::thread(RunPlayer).detach();

        std::vector<Clock::time_point> presents;
        for (int frame = 0; frame < Frames; ++frame) {
            const float clear[4] = {float((frame % Names) * 8) / 255.0f, 0.25f, 0.5f, 1.0f};
            context->ClearRenderTargetView(target.Get(), clear);
            // Present holds the game until the pacing tick and then sends the frame: the frame is presented when
            // the call returns.
            swapChain->Present(0, 0);
            presents.push_back(Clock::now());
        }
        // A frame leaves when the next one is submitted: a few more let the last named ones go.
        for (int frame = 0; frame < 4; ++frame) swapChain->Present(0, 0);
        Sleep(500);

        std::lock_guard guard(ArrivalLock);
        size_t searchFrom = 0;
        for (const Arrival& arrival : Arrivals) {
            if (arrival.name < 0) continue;
            // The latest Present of that name before the arrival.
            for (size_t k = presents.size(); k-- > searchFrom;) {
                if (int(k % Names) != arrival.name || presents[k] > arrival.at) continue;
                out.latencies.push_back(std::chrono::duration<double>(arrival.at - presents[k]).count());
                searchFrom = k + 1;
                break;
            }
        }
        for (size_t k = 1; k < presents.size(); ++k) {
            out.periods.push_back(std::chrono::duration<double>(presents[k] - presents[k - 1]).count());
        }
        return out;
    }();
    return samples;
}

// Every iteration reports the recorded median.
void Replay(benchmark::State& state, const std::vector<double>& values)
{
    if (values.empty()) {
        state.SkipWithError("nothing was recorded");
        return;
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    for (auto iteration : state) {
        (void)iteration;
        state.SetIterationTime(median);
    }
    state.counters["samples"] = double(values.size());
    state.counters["max_ms"] = sorted.back() * 1000.0;
}

void FrameLatencyOurs(benchmark::State& state)
{
    Replay(state, Recorded().latencies);
}

void FrameLatencyReference(benchmark::State& state)
{
    Replay(state, Recorded().periods);
}

BENCHMARK(FrameLatencyOurs)->Name("frame-latency/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLatencyReference)->Name("frame-latency/reference")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
