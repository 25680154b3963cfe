/*
 * Starts a child program, by default as its debugger, and returns what was seen until it ended.
 * RunChild settles program, folder, environment and command line, creates the process and handles
 * its debug events in one loop until the exit event arrives; without the debugger it goes straight
 * to the final wait. Debug strings and thread names are read from the child's memory while an
 * event holds it stopped. Windows delivers the events to the thread that created the process, so
 * creation and loop stay in one call.
 */
#include "Support/ChildProcess.h"

#include "Support/Scratch.h"

#include <algorithm>
#include <bit>
#include <cwctype>
#include <stdexcept>

namespace tests {
namespace {

constexpr DWORD ReportException = 0xE0000001;
// The exception by which Visual C++ programs traditionally tell a debugger a thread's name.
constexpr DWORD ThreadNameException = 0x406D1388;

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// The test's environment with the child's additions; Windows compares names without regard to case.
std::wstring BuildEnvironment(const std::map<std::wstring, std::wstring>& extra)
{
    // Both maps are keyed by the upper-case name: one holds the value, the other the spelling to
    // write out. An added "Path" thus replaces an inherited "PATH" instead of standing beside it,
    // and the block comes out sorted by name.
    std::map<std::wstring, std::wstring> byUpperName;
    std::map<std::wstring, std::wstring> names;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        std::wstring text(entry);
        // The search starts at 1 because Windows keeps drive folders under names that begin with
        // an equals sign: "=C:=C:\dir" splits at index 3 into "=C:" and "C:\dir".
        size_t equals = text.find(L'=', 1);
        if (equals == std::wstring::npos) continue;
        std::wstring name = text.substr(0, equals);
        byUpperName[Upper(name)] = text.substr(equals + 1);
        names[Upper(name)] = name;
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : extra) {
        byUpperName[Upper(name)] = value;
        names[Upper(name)] = name;
    }
    std::wstring result;
    for (const auto& [upper, value] : byUpperName) {
        result += names[upper] + L"=" + value;
        result.push_back(L'\0');
    }
    // Each entry has its own null already; this further one marks the end of the block.
    result.push_back(L'\0');
    return result;
}

// Writes an argument so that the usual Windows command-line parsing gives it back unchanged. An
// empty one is quoted too, or it would vanish from the line.
std::wstring Quote(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote, so they are counted until the next
        // character is known. One backslash and a quote become three backslashes and a quote (1 *
        // 2 + 1); one before a letter stays single.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes at the end come before the closing quote and are doubled, or the last one would
    // escape it.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info)
{
    size_t length = info.nDebugStringLength;
    if (length == 0) return {};
    if (info.fUnicode) {
        std::wstring wide(length, L'\0');
        SIZE_T got = 0;
        ReadProcessMemory(process, info.lpDebugStringData, wide.data(), length * sizeof(wchar_t), &got);
        // The text ends at its null or where the read stopped, whichever comes first, so a read
        // that got nothing gives an empty text.
        wide.resize(std::min(wcslen(wide.c_str()), got / sizeof(wchar_t)));
        int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string text(bytes, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr,
                            nullptr);
        return text;
    }
    std::string text(length, '\0');
    SIZE_T got = 0;
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), length, &got);
    text.resize(std::min(strlen(text.c_str()), static_cast<size_t>(got)));
    return text;
}

// A thread name: narrow text in the child, at most 255 characters.
std::string ReadName(HANDLE process, ULONG_PTR address)
{
    char name[256] = {};
    SIZE_T got = 0;
    const char* text = std::bit_cast<const char*>(address);
    // Single bytes are read because the length is unknown and a larger read could run past the
    // name into memory that is not mapped. The last byte of the buffer is never written and stays
    // the terminator.
    for (size_t i = 0; i + 1 < sizeof(name); ++i) {
        if (!ReadProcessMemory(process, text + i, &name[i], 1, &got) || !name[i]) break;
    }
    return name;
}

}  // namespace

std::filesystem::path TestHostPath()
{
    return BinDir() / "TestHost.exe";
}

bool PreferNativeLibraries(const std::wstring& programName, const std::wstring& libraries)
{
    const std::wstring key = L"Software\\Wine\\AppDefaults\\" + programName + L"\\DllOverrides";
    bool written = true;
    // For "d3d11,dxgi" the commas are taken at 5 and 10 (the end), so at goes 0, 6, 11 and the
    // loop stops. Empty names are skipped.
    for (size_t at = 0; at <= libraries.size();) {
        size_t comma = libraries.find(L',', at);
        if (comma == std::wstring::npos) comma = libraries.size();
        const std::wstring library = libraries.substr(at, comma - at);
        constexpr wchar_t order[] = L"native,builtin";
        if (!library.empty())
            written = RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), library.c_str(), REG_SZ, order, sizeof(order)) ==
                          ERROR_SUCCESS &&
                      written;
        at = comma + 1;
    }
    return written;
}

ChildResult RunChild(const ChildOptions& options)
{
    std::filesystem::path program = options.program.empty() ? TestHostPath() : options.program;
    std::filesystem::path directory =
        options.workingDirectory.empty() ? program.parent_path() : options.workingDirectory;
    std::map<std::wstring, std::wstring> environment = options.environment;
    if (options.properties) {
        std::filesystem::path file = directory / "test.CloudProperties.json";
        WriteText(file, *options.properties);
        // Set on the copy after the caller's additions, so this path wins over a TEVRA_CONFIG
        // given there.
        environment[L"TEVRA_CONFIG"] = file.wstring();
    }
    std::wstring commandLine = Quote(program.wstring());
    for (const std::wstring& argument : options.arguments) commandLine += L" " + Quote(argument);
    std::wstring environmentBlock = BuildEnvironment(environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Processes that the child starts itself are not debugged, so the exit event that ends the
    // loop is the child's own.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options.debug ? DEBUG_ONLY_THIS_PROCESS : 0);
    auto started = std::chrono::steady_clock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, environmentBlock.data(),
                        directory.c_str(), &startup, &process)) {
        throw std::runtime_error("CreateProcessW failed for " + program.string() + ": " +
                                 std::to_string(GetLastError()));
    }
    if (options.onStarted) options.onStarted(process.dwProcessId);
    auto deadline = started + options.timeout;
    // Reads deadline anew at each call, so moving it below takes effect. Without the clamp, -1 ms
    // would turn into 0xFFFFFFFF, which is INFINITE.
    auto remaining = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<DWORD>(std::max<long long>(0, left.count()));
    };

    ChildResult result;
    result.processId = process.dwProcessId;
    const DWORD mainThreadId = process.dwThreadId;
    if (options.debug) {
        for (bool running = true; running;) {
            DEBUG_EVENT event{};
            if (!WaitForDebugEvent(&event, remaining())) {
                result.timedOut = true;
                TerminateProcess(process.hProcess, 0xDEAD);
                // Go on collecting events until the exit arrives, so the child is not left stopped.
                deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                // An event that arrives here is handled below like any other; with none, the final
                // wait after the loop takes over.
                if (!WaitForDebugEvent(&event, remaining())) break;
            }
            DWORD continueStatus = DBG_CONTINUE;
            switch (event.dwDebugEventCode) {
            case EXCEPTION_DEBUG_EVENT: {
                const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
                bool firstChance = event.u.Exception.dwFirstChance != 0;
                // Only the first chance counts: a report that is passed on and finds no handler
                // comes back as a second chance and would be counted twice.
                if (record.ExceptionCode == ReportException && firstChance) {
                    ++result.reports;
                    if (!options.continueReports) continueStatus = DBG_EXCEPTION_NOT_HANDLED;
                } else if (record.ExceptionCode == ThreadNameException) {
                    if (record.NumberParameters >= 2) {
                        result.threadNames.push_back(ReadName(process.hProcess, record.ExceptionInformation[1]));
                    }
                    continueStatus = DBG_CONTINUE;
                } else if (record.ExceptionCode == EXCEPTION_BREAKPOINT) {
                    continueStatus = DBG_CONTINUE;
                } else {
                    // Other exceptions go to the child's own handlers; one that nobody handles
                    // ends the child as it would without a debugger.
                    continueStatus = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            }
            case OUTPUT_DEBUG_STRING_EVENT: {
                std::string text = ReadDebugString(process.hProcess, event.u.DebugString);
                if (options.onDebugOutput) options.onDebugOutput(text);
                result.debugOutput += text;
                if (event.dwThreadId == mainThreadId) result.mainThreadOutput += text;
                break;
            }
            case CREATE_PROCESS_DEBUG_EVENT:
                // The debugger owns this file handle and the one of each loaded DLL; left open,
                // they would pile up in the test program.
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                running = false;
                break;
            default:
                break;
            }
            // The exit event is continued as well, since the child cannot finish exiting before
            // that.
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        }
    }
    if (WaitForSingleObject(process.hProcess, remaining()) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(process.hProcess, 0xDEAD);
        // TerminateProcess returns before the child is gone; the wait lets the exit code below be
        // the final one.
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

}  // namespace tests
