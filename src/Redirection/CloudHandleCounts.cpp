#include "Redirection/CloudHandleCounts.h"

#include "Common/Utility/DebugPrint.h"
#include "Redirection/MarkerFiles.h"
#include "Redirection/Undestroyed.h"

#include <bit>
#include <cstdint>
#include <map>

namespace tevra {
namespace {

CRITICAL_SECTION RedirectionLock;
bool lockReady = false;
Undestroyed<std::map<HANDLE, int32_t>> counts;

using ShutdownQuery = BOOLEAN(NTAPI*)();
ShutdownQuery dllShutdownInProgress = nullptr;

// While the process ends, the other threads are already gone, and one of them may have died holding the lock: from
// then on it is only tried, and the bookkeeping skipped when it is held. The marker may then stay behind, as it does
// for a process that dies with a save open.
bool EnterRedirectionLock()
{
    if (!lockReady) return false;
    if (dllShutdownInProgress && dllShutdownInProgress()) return TryEnterCriticalSection(&RedirectionLock);
    EnterCriticalSection(&RedirectionLock);
    return true;
}

}  // namespace

void InitializeRedirectionLock()
{
    if (lockReady) return;
    InitializeCriticalSection(&RedirectionLock);
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    if (ntdll) {
        dllShutdownInProgress = std::bit_cast<ShutdownQuery>(GetProcAddress(ntdll, "RtlDllShutdownInProgress"));
    }
    lockReady = true;
}

void CountCloudHandle(HANDLE handle)
{
    if (!EnterRedirectionLock()) return;
    try {
        auto [entry, added] = counts->try_emplace(handle, 0);
        ++entry->second;
        if (added && counts->size() == 1) WriteMarkerFile("lock");
    } catch (...) {
        DebugPrint("No memory to count a save's handle; it goes uncounted\n");
    }
    LeaveCriticalSection(&RedirectionLock);
}

void ReleaseCloudHandle(HANDLE handle)
{
    if (!EnterRedirectionLock()) return;
    auto entry = counts->find(handle);
    if (entry != counts->end() && --entry->second <= 0) {
        counts->erase(entry);
        if (counts->empty()) RemoveLockMarker();
    }
    LeaveCriticalSection(&RedirectionLock);
}

}  // namespace tevra
