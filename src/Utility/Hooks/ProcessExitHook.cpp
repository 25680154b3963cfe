#include "Utility/Hooks/ProcessExitHook.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/LoggerHolder.h"
#include "Utility/Hooks/InstallHook.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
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

// A thread is stopped for the exit only where it holds none of the system's locks that the exit itself still takes:
// in one of these calls, which wait or block on input and output and keep no lock of the system's while they do.
struct SystemCall {
    const wchar_t* module;
    const char* name;
};
constexpr std::array BlockingSystemCalls{
    SystemCall{L"ntdll.dll", "NtWaitForSingleObject"},
    SystemCall{L"ntdll.dll", "NtWaitForMultipleObjects"},
    SystemCall{L"ntdll.dll", "NtSignalAndWaitForSingleObject"},
    SystemCall{L"ntdll.dll", "NtWaitForAlertByThreadId"},
    SystemCall{L"ntdll.dll", "NtWaitForKeyedEvent"},
    SystemCall{L"ntdll.dll", "NtDelayExecution"},
    SystemCall{L"ntdll.dll", "NtYieldExecution"},
    SystemCall{L"ntdll.dll", "NtRemoveIoCompletion"},
    SystemCall{L"ntdll.dll", "NtRemoveIoCompletionEx"},
    SystemCall{L"ntdll.dll", "NtReadFile"},
    SystemCall{L"ntdll.dll", "NtWriteFile"},
    SystemCall{L"ntdll.dll", "NtDeviceIoControlFile"},
    SystemCall{L"ntdll.dll", "NtFsControlFile"},
    SystemCall{L"win32u.dll", "NtUserMsgWaitForMultipleObjectsEx"},
    SystemCall{L"win32u.dll", "NtUserGetMessage"},
    SystemCall{L"win32u.dll", "NtUserWaitMessage"},
};
// A system call's entry is a short stub; a thread inside the call stands at the stub's return.
constexpr uintptr_t SystemCallStubBytes = 32;
// How long the ending thread lets the others leave the system's code before it stops them wherever they are.
constexpr ULONGLONG SettleMs = 500;
// A thread that stands at the same place in the system's code this long without using the processor is waiting
// there, and is stopped.
constexpr ULONGLONG BlockedMs = 50;
constexpr size_t MaxWatchedThreads = 256;
constexpr size_t MaxSystemModules = 1024;

struct CodeRange {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// Filled just before the threads are stopped, in storage of their own: afterwards nothing may take the heap.
struct SystemCode {
    std::array<HMODULE, MaxSystemModules> modules{};
    std::array<CodeRange, MaxSystemModules> ranges{};
    size_t rangeCount = 0;
    std::array<uintptr_t, BlockingSystemCalls.size()> blockingCalls{};
    size_t blockingCallCount = 0;
    CodeRange ntdll;
    // What the system's libraries call to enter their Unix side.
    uintptr_t unixCallDispatcher = 0;
} systemCode;

// The system's own libraries are those under the Windows directory (a game's and this library's code are not).
void NoteSystemCode()
{
    systemCode.rangeCount = 0;
    systemCode.blockingCallCount = 0;
    for (const SystemCall& call : BlockingSystemCalls) {
        const HMODULE module = GetModuleHandleW(call.module);
        if (const FARPROC entry = module ? GetProcAddress(module, call.name) : nullptr) {
            systemCode.blockingCalls[systemCode.blockingCallCount++] = std::bit_cast<uintptr_t>(entry);
        }
    }
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    MODULEINFO ntdllInfo{};
    if (ntdll && K32GetModuleInformation(GetCurrentProcess(), ntdll, &ntdllInfo, sizeof(ntdllInfo))) {
        const auto begin = std::bit_cast<uintptr_t>(ntdllInfo.lpBaseOfDll);
        systemCode.ntdll = {begin, begin + ntdllInfo.SizeOfImage};
    }
    if (const FARPROC dispatcher = ntdll ? GetProcAddress(ntdll, "__wine_unix_call_dispatcher") : nullptr) {
        systemCode.unixCallDispatcher = *std::bit_cast<const uintptr_t*>(dispatcher);
    }
    wchar_t windows[MAX_PATH];
    const UINT windowsLength = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    DWORD bytes = 0;
    if (windowsLength == 0 || windowsLength >= MAX_PATH ||
        !K32EnumProcessModules(GetCurrentProcess(), systemCode.modules.data(), sizeof(systemCode.modules), &bytes)) {
        return;
    }
    const size_t count = std::min<size_t>(bytes / sizeof(HMODULE), systemCode.modules.size());
    for (size_t i = 0; i < count; ++i) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(systemCode.modules[i], path, MAX_PATH);
        MODULEINFO info{};
        if (length <= windowsLength || path[windowsLength] != L'\\' || _wcsnicmp(path, windows, windowsLength) != 0 ||
            !K32GetModuleInformation(GetCurrentProcess(), systemCode.modules[i], &info, sizeof(info))) {
            continue;
        }
        const auto begin = std::bit_cast<uintptr_t>(info.lpBaseOfDll);
        systemCode.ranges[systemCode.rangeCount++] = {begin, begin + info.SizeOfImage};
    }
}

// The threads found in the system's code, as last seen.
struct Unsettled {
    DWORD id = 0;
    uintptr_t instruction = 0;
    ULONGLONG processorTime = 0;
    ULONGLONG stillSince = 0;
    ULONGLONG firstSeen = 0;
};
std::array<Unsettled, MaxWatchedThreads> unsettled{};
size_t unsettledCount = 0;

ULONGLONG ProcessorTime(HANDLE thread)
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& time) { return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    return ticks(kernel) + ticks(user);
}

// What the watch has seen of a thread found in the system's code.
struct Watched {
    // At the same place for BlockedMs without using the processor: waiting there.
    bool standingStill = false;
    // Found in the system's code, each time it was looked at, for BlockedMs.
    bool livesInTheSystem = false;
};

Watched Watch(HANDLE thread, uintptr_t instruction, ULONGLONG now)
{
    const DWORD id = GetThreadId(thread);
    const ULONGLONG processorTime = ProcessorTime(thread);
    Unsettled* seen = nullptr;
    for (size_t i = 0; i < unsettledCount && !seen; ++i) {
        if (unsettled[i].id == id) seen = &unsettled[i];
    }
    if (!seen) {
        if (unsettledCount == unsettled.size()) return {true, true};
        unsettled[unsettledCount++] = {id, instruction, processorTime, now, now};
        return {};
    }
    const bool livesInTheSystem = now - seen->firstSeen >= BlockedMs;
    if (seen->instruction == instruction && seen->processorTime == processorTime) {
        return {now - seen->stillSince >= BlockedMs, livesInTheSystem};
    }
    seen->instruction = instruction;
    seen->processorTime = processorTime;
    seen->stillSince = now;
    return {false, livesInTheSystem};
}

// Where a suspended thread stands.
enum class Place {
    AtRest,
    // Inside a call of a system library into the window system or into the Unix side: the thread may hold a lock
    // there until the call returns, and may be sent on from its return to wait for the exit.
    InsideACall,
    SystemCode,
};

// The thread is sent here from the call it stands in, and waits there for the exit.
[[noreturn]] void WaitForTheExit()
{
    for (;;) Sleep(INFINITE);
}

bool InRange(uintptr_t instruction, const CodeRange& range)
{
    return instruction >= range.begin && instruction < range.end;
}

// Whether the instruction is the return of a system call (its two bytes "syscall" just before) or of an indirect call
// of the Unix side's dispatcher (a call through a slot that holds it, six bytes before).
bool ReturnOfACallIntoTheSystem(uintptr_t instruction, const CodeRange& module)
{
    constexpr uint8_t SystemCallOpcode[] = {0x0F, 0x05};
    constexpr uint8_t IndirectCallOpcode[] = {0xFF, 0x15};
    constexpr uintptr_t IndirectCallBytes = 6;
    if (instruction < module.begin + IndirectCallBytes) return false;
    const auto* code = std::bit_cast<const uint8_t*>(instruction);
    if (code[-2] == SystemCallOpcode[0] && code[-1] == SystemCallOpcode[1]) return true;
    const auto* call = code - IndirectCallBytes;
    if (call[0] != IndirectCallOpcode[0] || call[1] != IndirectCallOpcode[1] || !systemCode.unixCallDispatcher) {
        return false;
    }
    int32_t displacement = 0;
    std::memcpy(&displacement, call + 2, sizeof(displacement));
    const uintptr_t slot = instruction + static_cast<intptr_t>(displacement);
    return InRange(slot, module) && *std::bit_cast<const uintptr_t*>(slot) == systemCode.unixCallDispatcher;
}

Place PlaceOf(uintptr_t instruction)
{
    for (size_t i = 0; i < systemCode.blockingCallCount; ++i) {
        if (instruction - systemCode.blockingCalls[i] < SystemCallStubBytes) return Place::AtRest;
    }
    // Sent on, but still inside its call.
    if (instruction == std::bit_cast<uintptr_t>(&WaitForTheExit)) return Place::SystemCode;
    for (size_t i = 0; i < systemCode.rangeCount; ++i) {
        const CodeRange& module = systemCode.ranges[i];
        if (!InRange(instruction, module)) continue;
        // The system's own calls can be made under its heap's or loader's lock, which the thread must give back.
        if (module.begin == systemCode.ntdll.begin) return Place::SystemCode;
        return ReturnOfACallIntoTheSystem(instruction, module) ? Place::InsideACall : Place::SystemCode;
    }
    return Place::AtRest;
}

// Sends a suspended thread that stands in a call on to WaitForTheExit once the call returns, as if called from there.
void SendOnFromItsCall(HANDLE thread, CONTEXT& context)
{
    constexpr DWORD64 RedZone = 256;
    constexpr DWORD64 StackAlignment = 16;
    context.Rsp = ((context.Rsp - RedZone) & ~(StackAlignment - 1)) - sizeof(void*);
    context.Rip = std::bit_cast<uintptr_t>(&WaitForTheExit);
    SetThreadContext(thread, &context);
}

// The exit kills every other thread wherever it is. Under Wine a thread killed while it runs inside the system can
// take the process with it: the graphics driver's thread, killed in its drawing code, writes to its own closed
// server channel and ends the whole process before any library has detached; a thread killed while the server hands
// it a file descriptor leaves that descriptor behind, and the ending thread then receives it for a handle of its own
// and aborts. So each thread is suspended, and waited for, before the exit kills it.
//
// Wine suspends a thread inside a system call as it stands, so a thread suspended inside the system's code can hold
// one of its locks (the heap's, the loader's, the window system's, the graphics driver's), and the libraries'
// detach, which runs after, would wait on it for ever. A thread found in the system's code is let go again and tried
// once more a moment later, so that it leaves that code on its own and gives back what it holds on the way. One that
// is found there for BlockedMs, in a library's call into the window system or the Unix side each time, lives in such
// calls: it is sent on from the call's return to wait for the exit, which gives back what the call holds (but not
// what its caller may). A thread is stopped once it stands in the game's code or in a call that blocks, or stands
// still in the system's code without running (as in a call that waits on something of its own); after SettleMs it
// is stopped wherever it is. The loader's lock is not taken first: holding it while the threads were stopped made
// the exit hang.
//
// Once the first thread is stopped nothing here uses the heap or a replaced function (a stopped thread may hold the
// heap's lock or the file redirection's): handles are closed by the system's own call.
void StopOtherThreads()
{
    if (!GetNextThread || !CloseSystemHandle) return;
    NoteSystemCode();
    unsettledCount = 0;
    const DWORD self = GetCurrentThreadId();
    const ULONGLONG settleEnd = GetTickCount64() + SettleMs;
    constexpr ACCESS_MASK access =
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_QUERY_LIMITED_INFORMATION;
    for (int pass = 0; pass < MaxStopPasses;) {
        const bool maySettle = GetTickCount64() < settleEnd;
        bool stoppedOne = false;
        bool letOneGo = false;
        HANDLE thread = nullptr;
        HANDLE next = nullptr;
        while (GetNextThread(GetCurrentProcess(), thread, access, 0, 0, &next) == 0) {
            if (thread) CloseSystemHandle(thread);
            thread = next;
            // A previous count above 0: stopped already, by an earlier pass or by the game.
            if (GetThreadId(thread) == self || SuspendThread(thread) != 0) continue;
            // Suspending only asks; the context is there once the thread has really stopped.
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            if (maySettle && GetThreadContext(thread, &context)) {
                const Place place = PlaceOf(context.Rip);
                const Watched watched =
                    place == Place::AtRest ? Watched{true, false} : Watch(thread, context.Rip, GetTickCount64());
                if (!watched.standingStill) {
                    if (place == Place::InsideACall && watched.livesInTheSystem) SendOnFromItsCall(thread, context);
                    ResumeThread(thread);
                    letOneGo = true;
                    continue;
                }
            }
            stoppedOne = true;
        }
        if (thread) CloseSystemHandle(thread);
        if (letOneGo) {
            Sleep(1);
            continue;
        }
        if (!stoppedOne) return;
        ++pass;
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
