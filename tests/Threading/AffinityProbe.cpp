// A stand-in game for the affinity tests: loads the properties, starts process affinity, waits until its process
// mask equals the expected one (0: does not wait), prints what it saw, holds while a named event is not set, and
// stops affinity again.
//
//   AffinityProbe EXPECTED_MASK TIMEOUT_MS [HOLD_EVENT]
//
// Prints "events I J ..." (the instance events that exist just after the start), "mask 0x...", "reached in N ms" and
// "stopped in N ms" through OutputDebugString. Exits with 0 when the mask was reached, 1 otherwise.

#include "Threading/ProcessAffinity.h"
#include "Utility/LoadProperties.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void Print(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

uint64_t ProcessMask()
{
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    return process;
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    const uint64_t expected = std::wcstoull(argv[1], nullptr, 0);
    const long long timeoutMs = std::wcstoll(argv[2], nullptr, 10);

    tevra::LoadProperties();
    auto start = std::chrono::steady_clock::now();
    tevra::StartProcessAffinity();

    std::string events = "events";
    for (int index = 0; index < 4; ++index) {
        std::wstring name = L"TevraGameAffinity" + std::to_wstring(index);
        if (HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, name.c_str())) {
            events += " " + std::to_string(index);
            CloseHandle(event);
        }
    }
    Print(events);

    // No notification tells a process that its affinity changed, so it is polled.
    bool reached = expected == 0;
    while (!reached && MillisecondsSince(start) < timeoutMs) {
        reached = ProcessMask() == expected;
        if (!reached) Sleep(1);
    }
    char line[64];
    std::snprintf(line, sizeof(line), "mask 0x%llx", static_cast<unsigned long long>(ProcessMask()));
    Print(line);
    Print("reached in " + std::to_string(MillisecondsSince(start)) + " ms");

    if (argc > 3) {
        if (HANDLE hold = OpenEventW(SYNCHRONIZE, FALSE, argv[3])) {
            WaitForSingleObject(hold, 30000);
            CloseHandle(hold);
        }
    }
    auto stopping = std::chrono::steady_clock::now();
    tevra::StopProcessAffinity();
    Print("stopped in " + std::to_string(MillisecondsSince(stopping)) + " ms");
    return reached ? 0 : 1;
}
