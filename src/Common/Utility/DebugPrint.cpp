#include "Common/Utility/DebugPrint.h"

#include "Common/Utility/Strings.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace tevra {
namespace {

constexpr size_t DebugBufferSize = 4096;
constexpr size_t DebugTextLimit = 4093;  // room for CR LF and the terminator

DebugPrintFunction DebugPrintSinks[4] = {DebugPrintToDebugger, nullptr, nullptr, nullptr};
FILE* DebugLogFile = nullptr;

size_t FormatDebugText(char (&buffer)[DebugBufferSize], const char* format, va_list arguments)
{
    int written = std::vsnprintf(buffer, DebugTextLimit + 1, format, arguments);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(written) > DebugTextLimit ? DebugTextLimit : static_cast<size_t>(written);
}

}  // namespace

DebugPrintFunction DebugPrint = DebugPrintToDebugger;

int DebugPrintToDebugger(const char* format, ...)
{
    char buffer[DebugBufferSize];
    va_list arguments;
    va_start(arguments, format);
    size_t length = FormatDebugText(buffer, format, arguments);
    va_end(arguments);
    while (length > 0 && std::strchr(" \t\n\v\f\r", buffer[length - 1]) && buffer[length - 1] != '\0') --length;
    buffer[length++] = '\r';
    buffer[length++] = '\n';
    buffer[length] = '\0';
    OutputDebugStringA(buffer);
    return static_cast<int>(length);
}

int DebugPrintToFile(const char* format, ...)
{
    FILE* file = DebugLogFile;
    if (!file) return 0;
    va_list arguments;
    va_start(arguments, format);
    int written = std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fflush(file);
    return written;
}

int DebugPrintToAll(const char* format, ...)
{
    char buffer[DebugBufferSize];
    va_list arguments;
    va_start(arguments, format);
    FormatDebugText(buffer, format, arguments);
    va_end(arguments);
    int result = 0;
    for (DebugPrintFunction* sink = DebugPrintSinks; *sink; ++sink) result = (*sink)("%s", buffer);
    return result;
}

bool SetDebugLogFile(const char* path)
{
    if (DebugLogFile) {
        std::fclose(DebugLogFile);
        DebugLogFile = nullptr;
    }
    // The path comes from the properties, whose texts are UTF-8, not the ANSI code page that fopen would assume.
    std::wstring widePath;
    if (path) DebugLogFile = _wfopen(Utf8ToWide(widePath, path).c_str(), L"w");
    DebugPrintSinks[0] = DebugPrintToDebugger;
    DebugPrintSinks[1] = DebugLogFile ? DebugPrintToFile : nullptr;
    DebugPrint = DebugLogFile ? DebugPrintToAll : DebugPrintToDebugger;
    return !path || DebugLogFile;
}

namespace {

constexpr DWORD ThreadNameException = 0x406D1388;

#pragma pack(push, 8)
struct ThreadNameInfo {
    DWORD type;
    const char* name;
    DWORD threadId;
    DWORD flags;
};
#pragma pack(pop)

// Swallows the naming exception once the debugger has seen it (or passed it on), since MinGW has no __try.
LONG CALLBACK SwallowThreadNameException(EXCEPTION_POINTERS* exception)
{
    return exception->ExceptionRecord->ExceptionCode == ThreadNameException ? EXCEPTION_CONTINUE_EXECUTION
                                                                            : EXCEPTION_CONTINUE_SEARCH;
}

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

}  // namespace

void SetThreadName(const char* name)
{
    static const SetThreadDescriptionFunction setDescription = [] {
        HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
        if (!kernel) kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<SetThreadDescriptionFunction>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
                      : nullptr;
    }();
    if (setDescription) {
        wchar_t wide[256];
        if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 256) > 0) setDescription(GetCurrentThread(), wide);
    }
    if (!IsDebuggerPresent()) return;
    static PVOID handler = AddVectoredExceptionHandler(0, SwallowThreadNameException);
    (void)handler;
    ThreadNameInfo info{0x1000, name, 0xFFFFFFFF, 0};
    RaiseException(ThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR), reinterpret_cast<const ULONG_PTR*>(&info));
}

}  // namespace tevra
