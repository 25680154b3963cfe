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

ExitUserProcessFunction ExitUserProcessReal = nullptr;

// How long the ending thread lets the others finish their lines: well within the two seconds a game may take to go.
constexpr unsigned long LoggingDrainMs = 1000;

std::once_flag hookTried;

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
    ExitUserProcessReal(status);
}

void InstallProcessExitHook()
{
    ExitUserProcessReal =
        std::bit_cast<ExitUserProcessFunction>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlExitUserProcess"));
    if (!ExitUserProcessReal) {
        DebugPrint("ERROR - Could not retrieve procedure address '%s'\n", "RtlExitUserProcess");
        return;
    }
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
