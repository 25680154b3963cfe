/*
 * Turns raw performance-counter ticks into seconds or milliseconds by multiplying with a ratio
 * worked out beforehand, so the frequency is not queried on each reading.
 */
#include "Common/Utility/Timers.h"

#include <windows.h>

namespace tevra {
namespace {

int64_t CounterNow()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t CounterFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The fallback of 1 keeps the divisions by this value finite.
    return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
}

// Read once; a function-local constant so that static initialisers of other units may already use the clock.
double ClockSecondsPerTick()
{
    static const double secondsPerTick = 1.0 / static_cast<double>(CounterFrequency());
    return secondsPerTick;
}

}  // namespace

double GlobalClock::GetSeconds()
{
    return static_cast<double>(CounterNow()) * ClockSecondsPerTick() + Offset();
}

double GlobalClock::SecondsPerTick()
{
    return ClockSecondsPerTick();
}

// Members initialise in declaration order, and each ratio needs the one before it: a frequency of
// 10,000,000 gives 0.0000001 s, then 0.0001 ms per tick.
PerfTimer::PerfTimer()
    : frequency(CounterFrequency()), secondsPerTick(1.0 / static_cast<double>(frequency)),
      millisecondsPerTick(secondsPerTick * 1000.0), startCount(CounterNow())
{
}

void PerfTimer::Restart()
{
    startCount = CounterNow();
}

double PerfTimer::GetElapsedMs() const
{
    return static_cast<double>(CounterNow() - startCount) * millisecondsPerTick;
}

double PerfTimer::GetElapsedSeconds() const
{
    return static_cast<double>(CounterNow() - startCount) * secondsPerTick;
}

void PerfTimeout::Arm()
{
    // Arming twice keeps the first start, so repeated calls do not postpone expiry. The negated
    // test also turns away a NaN limit.
    if (armed || !(timeoutSeconds > 0.0)) return;
    armed = true;
    timer.Restart();
}

bool PerfTimeout::IsExpired() const
{
    double elapsed = armed ? timer.GetElapsedSeconds() : 0.0;
    return elapsed >= timeoutSeconds;
}

}  // namespace tevra
