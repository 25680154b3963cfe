#include "Profiling/Profiling.h"

#include "Common/Networking/SensuClient.h"
#include "Common/Utility/DebugPrint.h"
#include "Profiling/GamePerformanceData.h"
#include "Utility/PropertyStore.h"

#include <log4cplus/config.hxx>

#include <ctime>
#include <exception>
#include <string>

namespace tevra {
namespace {

void RunPasses(ProfilingState& state)
{
    while (state.running.load()) {
        state.data->Update();
        if (PerformanceLog* log = state.log.get()) {
            int64_t now = static_cast<int64_t>(std::time(nullptr));
            if (now >= log->NextWriteTime()) {
                if (log->GetMode() == PerformanceLog::Mode::File) {
                    log->WriteEntries(now);
                } else {
                    log->SendRemoteMetrics(now);
                }
                log->ScheduleNextWrite();
            }
        }
        // Sleeps a pass, but wakes at once when StopProfiling clears the flag.
        bool stillRunning = true;
        WaitOnAddress(&state.running, &stillRunning, sizeof(stillRunning), DWORD(ProfilingPass.count()));
    }
}

DWORD WINAPI ProfilingThreadProc(void* parameter)
{
    SetThreadName("Tevra Profiling Thread");
    auto& state = *static_cast<ProfilingState*>(parameter);
    try {
        RunPasses(state);
    } catch (const std::exception&) {
        DebugPrint("ERROR - the profiling thread stopped on an exception\n");
    }
    state.threadFinished.store(true);
    log4cplus::threadCleanup();
    return 0;
}

// Cloud.Profile.Enabled, read at the first start and remembered.
bool Enabled(ProfilingState& state)
{
    if (!state.enabled) state.enabled = GetBoolProperty("Cloud.Profile.Enabled", true);
    return *state.enabled;
}

}  // namespace

static_assert(sizeof(std::atomic<bool>) == sizeof(bool), "WaitOnAddress compares the flag's own bytes");

ProfilingState& ProcessProfilingState()
{
    static ProfilingState& state = *new ProfilingState();
    return state;
}

bool StartProfiling(ProfilingState& state)
{
    // The process's metrics client (and with it the socket manager thread) exists only while profiling is on.
    if (state.running.load() || !Enabled(state)) return true;
    return StartProfiling(state, SystemCounters::Windows(), SensuClient::Get());
}

bool StartProfiling(ProfilingState& state, SystemCounters& system, IMetricsClient& metrics)
{
    if (state.running.load() || !Enabled(state)) return true;
    // A stop that could not wait for the thread left its data and log behind; they are still the thread's.
    if (state.thread != INVALID_HANDLE_VALUE) return false;

    try {
        std::string gameId;
        metrics.SetGamePrefix(GetStringProperty(gameId, "Cloud.Session.GameId", ""));
        state.data = std::make_unique<GamePerformanceData>(system);
        if (GetBoolProperty("Cloud.Profile.LogEnabled", true)) {
            if (GetBoolProperty("Cloud.Profile.RemoteLog", false)) {
                state.log = std::make_unique<PerformanceLog>(*state.data, metrics);
            } else {
                std::string fileName;
                GetStringProperty(fileName, "Cloud.Profile.LogFile", "CPUServerPerfLog.txt");
                state.log = std::make_unique<PerformanceLog>(*state.data, fileName);
                state.log->Open();
            }
        }
    } catch (const std::exception&) {
        DebugPrint("ERROR - profiling could not be set up\n");
        state.log.reset();
        state.data.reset();
        return false;
    }

    state.threadFinished.store(false);
    state.running.store(true);
    HANDLE thread = CreateThread(nullptr, 0, ProfilingThreadProc, &state, 0, nullptr);
    if (!thread) {
        DebugPrint("ERROR - the profiling thread could not be started (%lu)\n", GetLastError());
        state.running.store(false);
        state.log.reset();
        state.data.reset();
        return false;
    }
    state.thread = thread;
    return true;
}

bool StopProfiling(ProfilingState& state)
{
    state.running.store(false);
    WakeByAddressAll(&state.running);
    if (state.thread != INVALID_HANDLE_VALUE) {
        DWORD waited = WaitForSingleObject(state.thread, DWORD(StopWait.count()));
        if (!state.threadFinished.load()) {
            if (waited == WAIT_TIMEOUT) return false;
            // Killed by the process's exit, perhaps inside PDH or a file write: delete nothing.
            CloseHandle(state.thread);
            state.thread = INVALID_HANDLE_VALUE;
            return true;
        }
        CloseHandle(state.thread);
        state.thread = INVALID_HANDLE_VALUE;
    }
    state.data.reset();
    state.log.reset();
    return true;
}

bool StopProfiling()
{
    return StopProfiling(ProcessProfilingState());
}

}  // namespace tevra
