#pragma once
// Profiling of the game process: started once in start-up stage 2, stopped at process detach. While it runs, the
// "Tevra Profiling Thread" samples the performance data once a second and hands it to the performance log whenever
// a write is due.

#include "Common/Networking/IMetricsClient.h"
#include "Profiling/PerformanceData.h"
#include "Profiling/PerformanceLog.h"
#include "Profiling/SystemCounters.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace tevra {

struct ProfilingState {
    std::atomic<bool> running{false};
    HANDLE thread = INVALID_HANDLE_VALUE;
    std::unique_ptr<PerformanceLog> log;
    std::unique_ptr<PerformanceData> data;  // a GamePerformanceData
    // Set by the thread when it leaves its loop: one that ended without it was killed in the middle of a pass.
    std::atomic<bool> threadFinished{false};
    // Cloud.Profile.Enabled as the first start read it.
    std::optional<bool> enabled;
};

// The process's record, made on first use and never destroyed (the thread may outlive static destruction).
ProfilingState& ProcessProfilingState();

// Reads the profile settings, gives the metrics client its game prefix, creates the data, the log and the thread.
// True when profiling runs or is switched off; false when it could not start.
bool StartProfiling(ProfilingState& state);
// The same on a given machine and metrics client.
bool StartProfiling(ProfilingState& state, SystemCounters& system, IMetricsClient& metrics);

// Stops the thread, waiting at most StopWait because it runs inside process detach, then deletes the data and the
// log. A thread still inside a pass keeps both and the call gives false; a thread that the process's exit killed
// may have died holding a lock that deleting them would take, so they are left to the ending process.
bool StopProfiling(ProfilingState& state);
// StopProfiling of the process's record.
bool StopProfiling();

inline constexpr std::chrono::milliseconds StopWait{1000};
// The thread looks at the clock this often.
inline constexpr std::chrono::milliseconds ProfilingPass{15};

}  // namespace tevra
