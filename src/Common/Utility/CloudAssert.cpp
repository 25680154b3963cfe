#include "Common/Utility/CloudAssert.h"

#include "Common/Utility/CloudAssertContext.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Strings.h"
#include "Common/Utility/WideFormat.h"

#include <dbghelp.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace tevra {
namespace {

LoggerHolder assertLogger(L"Pellix.Utility.CloudAssert");

// Copies the name-and-extension part of path (after the last '\' or '/'), cut to fit.
template <size_t N>
void CopyFileName(wchar_t (&out)[N], const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c) {
        if (*c == L'\\' || *c == L'/') name = c + 1;
    }
    std::wcsncpy(out, name, N - 1);
    out[N - 1] = L'\0';
}

}  // namespace

CloudAssertContext::CloudAssertContext(const wchar_t* sourceFile, int line, const wchar_t* format, va_list arguments)
    : line(line)
{
    (void)kind;
    if (format) FormatWideV(message, std::size(message), format, arguments);  // longer messages are cut
    CopyFileName(fileName, sourceFile ? sourceFile : L"");
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    CopyFileName(programName, program);
}

void CloudAssertContext::Log() const
{
    std::wstring text = message[0] ? FormatWideString(L"[%s:%d] Terminate : %s", fileName, line, message)
                                   : FormatWideString(L"[%s:%d] Terminate", fileName, line);
    std::string narrow;
    WideToUtf8(narrow, text);
    // Before logging is set up (a report from a library call that comes before the first device) the log has no
    // appender, so the line goes to the debugger here; the debug log file, when there is one, gets it in any case.
    if (LoggingIsSetUp()) {
        TEVRA_LOG_FATAL(assertLogger, L"%s", text.c_str());
        DebugPrintToFile("%s\n", narrow.c_str());
    } else {
        DebugPrint("%s\n", narrow.c_str());
    }
}

bool CloudAssertHandler(const wchar_t* sourceFile, int line, bool terminate, const wchar_t* format, ...)
{
    // One terminating report at a time: a second one waits to be ended with the process. Two threads logging their
    // way out at once could leave the logging lock to a thread that the exit kills, and detach would wait for it. A
    // report that the ending thread itself makes (from detach) goes on, since nothing else would end the process.
    static std::atomic<DWORD> terminatingThread{0};
    if (terminate) {
        DWORD expected = 0;
        DWORD self = GetCurrentThreadId();
        if (!terminatingThread.compare_exchange_strong(expected, self) && expected != self) {
            for (;;) Sleep(INFINITE);
        }
    }
    va_list arguments;
    va_start(arguments, format);
    CloudAssertContext context(sourceFile, line, format, arguments);
    va_end(arguments);
    context.Log();
    if (terminate) ExitProcess(static_cast<UINT>(-1));
    // Stops an attached debugger; returns only when it continues. Without one, the unhandled-exception filter ends
    // the process.
    RaiseException(CloudAssertException, 0, 0, nullptr);
    return true;
}

bool WriteMiniDump(EXCEPTION_POINTERS* exception, char (&dumpPath)[MAX_PATH])
{
    DWORD length = GetModuleFileNameA(nullptr, dumpPath, MAX_PATH);
    if (length >= MAX_PATH) length = MAX_PATH - 1;
    dumpPath[length] = '\0';
    if (length >= 4 && _stricmp(dumpPath + length - 4, ".exe") == 0) dumpPath[length - 4] = '\0';
    SYSTEMTIME now;
    GetLocalTime(&now);
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), "_%04d%02d%02d%02d%02d%02d_%ld.mdmp", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, static_cast<long>(GetCurrentProcessId()));
    // A path too long for the buffer keeps the suffix and loses the end of the executable's name.
    size_t base = std::strlen(dumpPath), extra = std::strlen(suffix);
    if (base + extra >= MAX_PATH) base = MAX_PATH - 1 - extra;
    std::memcpy(dumpPath + base, suffix, extra + 1);

    HANDLE file = CreateFileA(dumpPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    MINIDUMP_EXCEPTION_INFORMATION information{GetCurrentThreadId(), exception, TRUE};
    BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithDataSegs,
                                     exception ? &information : nullptr, nullptr, nullptr);
    CloseHandle(file);
    return written != FALSE;
}

LONG WINAPI CloudUnhandledExceptionHandler(EXCEPTION_POINTERS* exception)
{
    char dumpPath[MAX_PATH] = {};
    DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0;
    if (WriteMiniDump(exception, dumpPath)) {
        TEVRA_LOG_FATAL(assertLogger, L"Exception 0x%x happened. Dump file: %S.", code, dumpPath);
    } else {
        TEVRA_LOG_FATAL(assertLogger, L"Exception 0x%x happened. Failed to write dump file %S.", code, dumpPath);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace tevra
