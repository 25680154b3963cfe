// Opening and closing a file that none of ten redirection rules matches, through the file replacements, against the
// same two calls made straight to the system through the replacements' trampolines.
#include "Redirection/CloudHandleCounts.h"
#include "Redirection/FileHooks.h"
#include "Redirection/RedirectionRules.h"
#include "Redirection/SystemFileFunctions.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

namespace {

const std::wstring& MissedFile()
{
    static const std::wstring path = [] {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        std::wstring file = std::wstring(folder) + L"redirect-miss.txt";
        HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(created);
        // Ten rules of the kind a game configures, each tried in turn.
        for (int rule = 0; rule < 10; ++rule) {
            tevra::RedirectionRules().push_back(
                {L"C:\\users\\player\\Documents\\My Games\\Game" + std::to_wstring(rule) + L"\\**",
                 tevra::RedirectionKind::Cloud, L"D:\\UserFiles\\Cloud\\1\\"});
        }
        tevra::InitializeRedirectionLock();
        tevra::InstallFileHooks();
        return file;
    }();
    return path;
}

void Ours(benchmark::State& state)
{
    const std::wstring& path = MissedFile();
    for ([[maybe_unused]] auto _ : state) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        CloseHandle(file);
    }
}

void Reference(benchmark::State& state)
{
    const std::wstring& path = MissedFile();
    for ([[maybe_unused]] auto _ : state) {
        HANDLE file = tevra::SystemFile.CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                    0, nullptr);
        tevra::SystemFile.CloseHandle(file);
    }
}

BENCHMARK(Ours)->Name("redirect-miss/ours");
BENCHMARK(Reference)->Name("redirect-miss/reference");

}  // namespace
