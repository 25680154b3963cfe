#pragma once
// Time from the performance counter: the process-wide seconds clock that every message and ping carries, a
// restartable stopwatch, and a time-out built on it. A PerfTimer or PerfTimeout belongs to one owner and has no lock.

#include <cstdint>

namespace tevra {

// Seconds since an arbitrary start, the same in every unit of the process. Readers that need it in a loop may
// compute it inline as counter × SecondsPerTick() + Offset().
class GlobalClock {
public:
    static double GetSeconds();
    static double SecondsPerTick();
    static constexpr double Offset() { return 0.0; }
};

// Started when built; Restart starts it again. The fields are plain data, embedded by value in larger records.
struct PerfTimer {
    PerfTimer();

    void Restart();
    double GetElapsedMs() const;
    double GetElapsedSeconds() const;

    int64_t frequency;
    double secondsPerTick;
    double millisecondsPerTick;
    int64_t startCount;
};

// A time-out that its owner arms. An unarmed one counts 0.0 seconds as elapsed, so a limit of 0.0 or less is
// already expired and a positive limit is not; arming a limit of 0.0 or less leaves it unarmed.
struct PerfTimeout {
    // Arms the time-out with the current limit unless it is armed already or the limit is not positive.
    void Arm();
    bool IsExpired() const;

    bool armed = false;
    PerfTimer timer;
    double timeoutSeconds = 0.0;
};

}  // namespace tevra
