#pragma once
// Starts a Windows program as a child under a small debugger of our own, so that a test sees the child's debugger
// output and exit code, and can continue (and count) the exception that a non-terminating report raises.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tests {

struct ChildOptions {
    std::filesystem::path program;  // default: TestHost.exe beside the test program
    std::vector<std::wstring> arguments;
    std::filesystem::path workingDirectory;            // default: the program's folder
    std::map<std::wstring, std::wstring> environment;  // added to (or replacing in) the test's own environment
    std::optional<std::string>
        properties;               // written to workingDirectory\test.CloudProperties.json, named by TEVRA_CONFIG
    bool debug = true;            // run under the debugger; false: a plain child with no debugger
    bool continueReports = true;  // continue the report exception 0xE0000001 instead of passing it on
    std::chrono::milliseconds timeout{30000};
    // With the debugger: told each debug string as it arrives, on the thread that runs the child.
    std::function<void(const std::string&)> onDebugOutput;
    // Told the child's process id as soon as it has been created, on the thread that runs the child.
    std::function<void(DWORD)> onStarted;
};

struct ChildResult {
    DWORD exitCode = 0;
    DWORD processId = 0;
    bool timedOut = false;
    std::string debugOutput;               // every OutputDebugString text, in order
    int reports = 0;                       // first-chance 0xE0000001 exceptions seen
    std::vector<std::string> threadNames;  // names given to threads for the debugger, in order
    std::chrono::milliseconds elapsed{0};
    // The texts of the child's first thread alone, the one that runs the program's own steps: lines that other
    // threads (a logger among them) print meanwhile cannot split them.
    std::string mainThreadOutput;
};

ChildResult RunChild(const ChildOptions& options);

// TestHost.exe beside the test program.
std::filesystem::path TestHostPath();

// Makes Wine load the named libraries (a list such as "d3d11,dxgi") from beside the program before its own, for every
// program of that file name. A child's WINEDLLOVERRIDES does not do it: Wine reads the variable from the environment
// that it was itself started with, not from the one that a Windows parent hands to CreateProcess.
bool PreferNativeLibraries(const std::wstring& programName, const std::wstring& libraries);

}  // namespace tests
