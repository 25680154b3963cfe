#include "Utility/Hooks/ProcessExitHook.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/LoggerHolder.h"
#include "Utility/Hooks/InstallHook.h"

#include <windows.h>

#include <atomic>
#include <bit>
#include <mutex>

namespace tevra {
namespace {

using ExitUserProcessFunction = void(NTAPI*)(LONG status);
using GetNextThreadFunction = LONG(NTAPI*)(HANDLE process, HANDLE thread, ACCESS_MASK access, ULONG attributes,
                                           ULONG flags, HANDLE* next);
using CloseFunction = LONG(NTAPI*)(HANDLE handle);

ExitUserProcessFunction ExitUserProcessReal = nullptr;
// Resolved with the hook: at the exit nothing is looked up.
GetNextThreadFunction GetNextThread = nullptr;
CloseFunction CloseSystemHandle = nullptr;

// How long the ending thread lets the others finish their lines: well within the two seconds a game may take to go.
constexpr unsigned long LoggingDrainMs = 1000;
// A thread may start another before it is stopped; a pass that stops none new ends the round.
constexpr int MaxStopPasses = 8;

std::once_flag hookTried;

template <typename Function>
Function NtdllFunction(const char* name)
{
    return std::bit_cast<Function>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name));
}

// The exit kills every other thread wherever it is. Under Wine a thread killed while it runs inside the system can
// take the process with it: the graphics driver's thread, killed in its drawing code, writes to its own closed
// server channel and ends the whole process before any library has detached; a thread killed while the server hands
// it a file descriptor leaves that descriptor behind, and the ending thread then receives it for a handle of its own
// and aborts. A suspended thread stops only where the system can stop it, so each is suspended, and waited for,
// before the exit kills it there.
//
// Once the first thread is stopped nothing here uses the heap or a replaced function (a stopped thread may hold the
// heap's lock or the file redirection's): handles are closed by the system's own call. The loader's lock is not taken
// first: holding it while the threads were stopped made the exit hang.
void StopOtherThreads()
{
    if (!GetNextThread || !CloseSystemHandle) return;
    const DWORD self = GetCurrentThreadId();
    constexpr ACCESS_MASK access = THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_LIMITED_INFORMATION;
    for (int pass = 0; pass < MaxStopPasses; ++pass) {
        bool stoppedOne = false;
        HANDLE thread = nullptr;
        HANDLE next = nullptr;
        while (GetNextThread(GetCurrentProcess(), thread, access, 0, 0, &next) == 0) {
            if (thread) CloseSystemHandle(thread);
            thread = next;
            // A previous count above 0: stopped already, by an earlier pass or by the game.
            if (GetThreadId(thread) == self || SuspendThread(thread) != 0) continue;
            stoppedOne = true;
            // Suspending only asks; the context is there once the thread has really stopped.
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            GetThreadContext(thread, &context);
        }
        if (thread) CloseSystemHandle(thread);
        if (!stoppedOne) return;
    }
}

void NTAPI ExitUserProcessDetour(LONG status)
{
    // One exit at a time. A second thread that ends the process meanwhile waits to be killed by the first, as it
    // would wait for the loader's lock, so that the first exit's code stands.
    static std::atomic<DWORD> exitingThread{0};
    const DWORD self = GetCurrentThreadId();
    DWORD expected = 0;
    if (!exitingThread.compare_exchange_strong(expected, self) && expected != self) {
        for (;;) Sleep(INFINITE);
    }
    if (!ReserveLoggingForExit(LoggingDrainMs)) DebugPrint("A thread is still logging as the process ends\n");
    StopOtherThreads();
    ExitUserProcessReal(status);
}

void InstallProcessExitHook()
{
    ExitUserProcessReal = NtdllFunction<ExitUserProcessFunction>("RtlExitUserProcess");
    if (!ExitUserProcessReal) {
        DebugPrint("ERROR - Could not retrieve procedure address '%s'\n", "RtlExitUserProcess");
        return;
    }
    GetNextThread = NtdllFunction<GetNextThreadFunction>("NtGetNextThread");
    CloseSystemHandle = NtdllFunction<CloseFunction>("NtClose");
    if (!InstallHook(&ExitUserProcessReal, ExitUserProcessDetour)) {
        DebugPrint("ERROR - Could not hook '%s'\n", "RtlExitUserProcess");
    }
}

}  // namespace

void HookProcessExit()
{
    std::call_once(hookTried, InstallProcessExitHook);
}

}  // namespace tevra
