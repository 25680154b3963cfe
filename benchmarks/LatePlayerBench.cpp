// late-player: the longest time that the game's ReleaseBuffer waits for the mixer while the mixer catches up the two
// minutes owed to a player who connects two minutes after the game started its audio, against the longest wait
// while the player was there from the start. The real mixer thread and encoder run; the game is this thread, handing
// 10 ms blocks of 16-bit sound at 48000 Hz to the capture chain of a render client every 10 ms. The two minutes are
// made at once by putting the mixer's last advance two minutes back, which is where a late player's accept leaves
// it. The process's working set before the gap, at its peak and after the catch-up go into counters (MB).
#include "Audio/AudioClock.h"
#include "Audio/AudioMixerThread.h"

#include "CaptureChain.h"
#include "RecordedTimes.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double GapMs = 120000.0;
constexpr int Rounds = 3;

double WorkingSetMB()
{
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return double(memory.WorkingSetSize) / (1024.0 * 1024.0);
}

struct Round {
    double longestWait = 0.0;  // seconds
    double before = 0.0, peak = 0.0, after = 0.0;
};

// One game session's audio: with late, the mixer owes two minutes when the render client arrives. The game plays
// 300 blocks, and on until the mixer has passed everything on.
Round Play(bool late)
{
    static const std::vector<int16_t> tone = [] {
        std::vector<int16_t> samples(480 * 2);
        for (size_t i = 0; i < 480; ++i)
            samples[2 * i] = samples[2 * i + 1] = int16_t(8000 * std::sin(2 * 3.14159265358979 * 1000.0 * i / 48000));
        return samples;
    }();
    Round round;
    round.before = round.peak = WorkingSetMB();
    tevra::AudioMixer mixer;
    bench::EncodeMix(mixer);
    {
        tevra::CriticalSectionLock guard(mixer.lock);
        mixer.SetLastAdvanceTime(tevra::AudioClockMs() - (late ? GapMs : 0.0));
    }
    std::unique_ptr<tevra::StreamFilter> chain = bench::RenderClientChain(mixer);
    for (int block = 0;; ++block) {
        Clock::time_point start = Clock::now();
        chain->Process(tone.data(), uint32_t(tone.size() * sizeof(int16_t)));
        round.longestWait = std::max(round.longestWait, std::chrono::duration<double>(Clock::now() - start).count());
        round.peak = std::max(round.peak, WorkingSetMB());
        uint64_t backlog;
        {
            tevra::CriticalSectionLock guard(mixer.lock);
            backlog = mixer.Backlog();
        }
        if (block >= 300 && backlog == 0) {
            round.after = WorkingSetMB();
            break;
        }
        Sleep(10);
    }
    chain->DeleteChain();
    return round;
}

const std::vector<Round>& Recorded(bool late)
{
    static const std::pair<std::vector<Round>, std::vector<Round>> rounds = [] {
        std::pair<std::vector<Round>, std::vector<Round>> out;
        tevra::StartAudioMixerThread();
        for (int i = 0; i < Rounds; ++i) {
            out.first.push_back(Play(true));
            out.second.push_back(Play(false));
        }
        return out;
    }();
    return late ? rounds.first : rounds.second;
}

void Replay(benchmark::State& state, bool late)
{
    std::vector<double> waits;
    double before = 0.0, peak = 0.0, after = 0.0;
    for (const Round& round : Recorded(late)) {
        waits.push_back(round.longestWait);
        before = std::max(before, round.before);
        peak = std::max(peak, round.peak);
        after = std::max(after, round.after);
    }
    bench::ReportMedian(state, waits, "nothing was recorded");
    state.counters["before_MB"] = before;
    state.counters["peak_MB"] = peak;
    state.counters["after_MB"] = after;
}

void LatePlayerOurs(benchmark::State& state)
{
    Replay(state, true);
}

void LatePlayerReference(benchmark::State& state)
{
    Replay(state, false);
}

BENCHMARK(LatePlayerOurs)->Name("late-player/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LatePlayerReference)->Name("late-player/reference")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
