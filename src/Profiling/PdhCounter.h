#pragma once
// One PDH counter in a query of its own, so that a counter that cannot be read never holds up the others.

#include "Profiling/SystemCounters.h"

namespace tevra {

class PdhCounter {
public:
    // Paths are at most this many characters, with the terminating zero.
    static constexpr size_t MaxPathLength = 260;

    // Opens a query and adds the counter; a counter that cannot be added stays closed (and reads nothing).
    PdhCounter(SystemCounters& system, const wchar_t* path);
    ~PdhCounter();
    PdhCounter(const PdhCounter&) = delete;
    PdhCounter& operator=(const PdhCounter&) = delete;

    bool IsOpen() const { return open; }
    const wchar_t* Path() const { return path; }

    // Collects and formats the value; 0 when either step fails.
    float Read();

private:
    SystemCounters& system;
    wchar_t path[MaxPathLength] = {};
    PDH_HQUERY query = nullptr;
    PDH_HCOUNTER counter = nullptr;
    bool open = false;
};

}  // namespace tevra
