#pragma once
// Frame pacing: a periodic multimedia timer that sets an auto-reset event, on which Present waits once a frame. A
// kernel event is needed here, since the system's timer thread sets it.

#include <windows.h>

namespace tevra {

class FramePacing {
public:
    FramePacing() = default;
    ~FramePacing() { Stop(); }
    FramePacing(const FramePacing&) = delete;
    FramePacing& operator=(const FramePacing&) = delete;

    // Paces at fps frames a second, with a period of 1000 / fps milliseconds rounded and at least 1. No event at
    // all for fps 0 or less, or when the timer cannot start, so that Present never waits on an event nothing sets.
    bool Start(int fps);
    // Kills the timer, waiting for a callback under way, and closes the event.
    void Stop();

    // The event, or null when pacing is off.
    HANDLE Event() const { return event; }
    UINT PeriodMs() const { return periodMs; }

    // The period for fps, in the single-precision arithmetic that fixes it: 33 ms for 30, 17 ms for 60.
    static UINT PeriodFor(int fps);

private:
    HANDLE event = nullptr;
    UINT timer = 0;
    UINT periodMs = 0;
};

}  // namespace tevra
