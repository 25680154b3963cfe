#include "Threading/ProcessAffinity.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Strings.h"
#include "Common/Utility/WideFormat.h"
#include "Threading/AffinityMask.h"
#include "Utility/PropertyStore.h"

#include <log4cplus/config.hxx>
#include <windows.h>

#include <utility>
#include <vector>

namespace tevra {
namespace {

LoggerHolder logger(L"Ostwin.Threading.Affinity");

constexpr int MaxInstances = 32;
constexpr DWORD CycleMs = 30000;
constexpr DWORD CountPauseMs = 10;
// At detach the thread has normally been killed already (its handle is signalled); a live one answers the stop
// event within a count pause.
constexpr DWORD StopWaitMs = 1000;
constexpr wchar_t EventNameFormat[] = L"TevraGameAffinity%d";

class KernelHandle {
public:
    KernelHandle() = default;
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;
    ~KernelHandle() { Reset(); }

    HANDLE Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    void Reset(HANDLE replacement = nullptr)
    {
        if (handle) CloseHandle(handle);
        handle = replacement;
    }
    // Gives the handle up unclosed, for a thread that may still use it.
    void Abandon() { handle = nullptr; }

private:
    HANDLE handle = nullptr;
};

// Written by Start and Stop only, which stage 2 and detach call one after the other; the thread reads the stop event,
// the instance index and the fixed mask, all written before it starts.
struct AffinityState {
    bool started = false;
    KernelHandle stopEvent;
    KernelHandle instanceEvent;
    int instanceIndex = -1;
    uint64_t fixedMask = 0;
    KernelHandle thread;
};

AffinityState affinity;

void EventName(wchar_t (&name)[128], int index)
{
    FormatWide(name, std::size(name), EventNameFormat, index);
}

bool Stopped(DWORD waitMs)
{
    return WaitForSingleObject(affinity.stopEvent.Get(), waitMs) != WAIT_TIMEOUT;
}

// The running instances, counted by their events, and this one's position among them; false when stopped meanwhile.
bool CountGameInstances(uint32_t& count, uint32_t& ordinal)
{
    count = 0;
    for (int index = 0; index < MaxInstances; ++index) {
        if (index == affinity.instanceIndex) {
            ordinal = count++;
            continue;
        }
        wchar_t name[128];
        EventName(name, index);
        if (HANDLE other = OpenEventW(SYNCHRONIZE, FALSE, name)) {
            ++count;
            CloseHandle(other);
        }
        if (Stopped(CountPauseMs)) return false;
    }
    return true;
}

bool ReadProcessorLayout(ProcessorLayout& layout)
{
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(8);
    for (;;) {
        DWORD bytes = static_cast<DWORD>(entries.size() * sizeof(entries[0]));
        if (GetLogicalProcessorInformation(entries.data(), &bytes)) {
            entries.resize(bytes / sizeof(entries[0]));
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        entries.resize(bytes / sizeof(entries[0]) + 1);
    }
    layout = {};
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
        if (entry.Relationship != RelationProcessorCore) continue;
        ++layout.cores;
        layout.logical += CountSetBits(entry.ProcessorMask);
    }
    if (layout.cores == 0) return false;
    layout.threadsPerCore = layout.logical / layout.cores;
    return true;
}

void EndAffinityThread()
{
    log4cplus::threadCleanup();
}

DWORD WINAPI AutomaticAffinityThread(void*)
{
    SetThreadName("Tevra Affinity Thread");
    ProcessorLayout layout;
    if (!ReadProcessorLayout(layout)) {
        // The process keeps the affinity it has.
        CLOUD_ASSERT_NONTERMINATING(L"Cannot read the processor layout (error %lu)", GetLastError());
        EndAffinityThread();
        return 0;
    }
    uint64_t applied = 0;
    do {
        uint32_t count = 0, ordinal = 0;
        if (!CountGameInstances(count, ordinal)) break;
        uint64_t mask = AutomaticAffinityMask(count, ordinal, layout);
        if (mask != applied) {
            // A refused mask is not retried: another attempt would be refused in the same way.
            SetProcessAffinityMask(GetCurrentProcess(), static_cast<DWORD_PTR>(mask));
            applied = mask;
            TEVRA_LOG_INFO(logger, L"Instance %u of %u runs on processors 0x%llx", ordinal + 1, count,
                           static_cast<unsigned long long>(mask));
        }
    } while (!Stopped(CycleMs));
    EndAffinityThread();
    return 0;
}

DWORD WINAPI FixedAffinityThread(void*)
{
    SetThreadName("Tevra Affinity Thread");
    // Puts the process back whenever the game has changed its own affinity.
    do {
        DWORD_PTR processMask = 0, systemMask = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
        if (processMask != affinity.fixedMask)
            SetProcessAffinityMask(GetCurrentProcess(), static_cast<DWORD_PTR>(affinity.fixedMask));
    } while (!Stopped(CycleMs));
    EndAffinityThread();
    return 0;
}

bool ClaimInstanceEvent()
{
    for (int index = 0; index < MaxInstances; ++index) {
        wchar_t name[128];
        EventName(name, index);
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name);
        if (event && GetLastError() != ERROR_ALREADY_EXISTS) {
            affinity.instanceEvent.Reset(event);
            affinity.instanceIndex = index;
            return true;
        }
        if (event) CloseHandle(event);
    }
    return false;
}

void StartThread(LPTHREAD_START_ROUTINE routine)
{
    affinity.thread.Reset(CreateThread(nullptr, 0, routine, nullptr, 0, nullptr));
}

}  // namespace

std::string& GetAffinityProperty(std::string& out)
{
    return GetStringProperty(out, "Cloud.Performance.Affinity", "auto");
}

void StartProcessAffinity()
{
    if (affinity.started) return;
    std::string setting;
    GetAffinityProperty(setting);
    affinity.started = true;

    // A mask names 64 processors at most; a larger machine is left to the system.
    if (GetActiveProcessorCount(ALL_PROCESSOR_GROUPS) > 64) return;
    affinity.stopEvent.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!affinity.stopEvent) return;

    std::string lower;
    if (ToLowerCopy(lower, setting) == "auto") {
        if (!ClaimInstanceEvent()) return;  // a 33rd instance runs without affinity
        StartThread(AutomaticAffinityThread);
        return;
    }
    uint64_t mask = 0;
    if (!ParseAffinityList(setting, mask)) {
        // A malformed list pins nothing: a part of it may name the processors of another instance.
        CLOUD_ASSERT_NONTERMINATING(L"Cloud.Performance.Affinity \"%S\" is not a processor list", setting.c_str());
        return;
    }
    if (mask == 0) return;
    affinity.fixedMask = mask;
    StartThread(FixedAffinityThread);
}

void StopProcessAffinity()
{
    if (affinity.thread) {
        SetEvent(affinity.stopEvent.Get());
        if (WaitForSingleObject(affinity.thread.Get(), StopWaitMs) == WAIT_OBJECT_0) {
            affinity.thread.Reset();
        } else {
            // Still running: it keeps its handle and its stop event, which stays signalled for it.
            affinity.thread.Abandon();
            affinity.stopEvent.Abandon();
        }
    }
    affinity.instanceEvent.Reset();
    affinity.instanceIndex = -1;
    affinity.stopEvent.Reset();
    affinity.fixedMask = 0;
    affinity.started = false;
}

}  // namespace tevra
