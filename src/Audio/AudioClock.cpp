#include "Audio/AudioClock.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace tevra {
namespace {

int64_t Counter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double MillisecondsPerTick()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 / double(frequency.QuadPart);
}

// Read by game threads while the mixer thread's start moves it, hence atomic.
std::atomic<int64_t> StartCount{Counter()};
const double MsPerTick = MillisecondsPerTick();

}  // namespace

double AudioClockMs()
{
    return double(Counter() - StartCount.load(std::memory_order_relaxed)) * MsPerTick;
}

void RestartAudioClock()
{
    StartCount.store(Counter(), std::memory_order_relaxed);
}

}  // namespace tevra
