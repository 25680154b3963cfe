// frame-latency: the median time from a local-mode game's Present to the whole frame at the player, at
// Cloud.Performance.MaxFPS 60, against one frame period (the median time between two of the game's paced Presents).
// A frame leaves one frame late by design. Each frame's clear colour names it (its number modulo 32 in red), so that
// the player can tell which Present a decoded frame belongs to. Both sides report the medians of one recorded run.

#include "Peers/Pictures.h"
#include "Peers/VideoPlayer.h"
#include "Support/ChildGame.h"

#include "RecordedTimes.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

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

// The red value of the frame's centre, or -1.
int CentreRed(const std::vector<uint8_t>& file)
{
    peers::Picture picture;
    if (!peers::DecodeJpeg(file, picture) || picture.width == 0 || picture.height == 0) return -1;
    return picture.At(picture.width / 2, picture.height / 2)[0];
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
        auto create =
            tests::LoadQuorvelBesideProgram(R"({"Mode": "local", "Local": {"VideoPort": )" + std::to_string(VideoPort) +
                                            R"(}, "Performance": {"MaxFPS": 60}, "Profile": {"LogEnabled": false}})");
        HWND window = CreateWindowW(L"STATIC", L"FrameLatencyBench", WS_OVERLAPPEDWINDOW, 0, 0, Width, Height, nullptr,
                                    nullptr, nullptr, nullptr);
        tests::SwapChainDevice game;
        if (!create || FAILED(tests::CreateSwapChainDevice(create, window, Width, Height, game))) return out;
        std::thread(RunPlayer).detach();

        std::vector<Clock::time_point> presents;
        for (int frame = 0; frame < Frames; ++frame) {
            const float clear[4] = {float((frame % Names) * 8) / 255.0f, 0.25f, 0.5f, 1.0f};
            game.context->ClearRenderTargetView(game.target.Get(), clear);
            // Present holds the game until the pacing tick and then sends the frame: the frame is presented when
            // the call returns.
            game.swapChain->Present(0, 0);
            presents.push_back(Clock::now());
        }
        // A frame leaves when the next one is submitted: a few more let the last named ones go.
        for (int frame = 0; frame < 4; ++frame) game.swapChain->Present(0, 0);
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

void Replay(benchmark::State& state, const std::vector<double>& values)
{
    std::vector<double> sorted = bench::ReportMedian(state, values, "nothing was recorded");
    if (!sorted.empty()) state.counters["max_ms"] = sorted.back() * 1000.0;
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
