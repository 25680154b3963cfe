#pragma once
// The single fatal-report routine. Every report logs one FATAL line "[file:line] Terminate : message"; a terminating
// report then ends the process with exit code -1, a non-terminating one raises 0xE0000001 so that an attached
// debugger stops there (without one, the unhandled-exception filter writes a dump and the process ends).

#include <windows.h>

namespace tevra {

constexpr DWORD CloudAssertException = 0xE0000001;

// Returns true, and only when a debugger continued the raised exception.
bool CloudAssertHandler(const wchar_t* sourceFile, int line, bool terminate, const wchar_t* format, ...);

// The process's unhandled-exception filter: writes a minidump beside the executable and logs where it went.
LONG WINAPI CloudUnhandledExceptionHandler(EXCEPTION_POINTERS* exception);

// Writes the dump "<exe without .exe>_<yyyymmddhhmmss>_<pid>.mdmp"; leaves the path that was tried in dumpPath.
bool WriteMiniDump(EXCEPTION_POINTERS* exception, char (&dumpPath)[MAX_PATH]);

}  // namespace tevra

// Reports with the caller's own source file and line.
#define CLOUD_REPORT(terminate, ...) ::tevra::CloudAssertHandler(L"" __FILE__, __LINE__, terminate, __VA_ARGS__)
#define CLOUD_FATAL(...) CLOUD_REPORT(true, __VA_ARGS__)
#define CLOUD_ASSERT_NONTERMINATING(...) CLOUD_REPORT(false, __VA_ARGS__)
