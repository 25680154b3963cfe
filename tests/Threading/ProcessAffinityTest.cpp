#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace {

std::string AffinityProperties(const char* setting)
{
    return std::string(R"({"Cloud": {"Performance": {"Affinity": ")") + setting + R"("}}})";
}

tests::ChildOptions Probe(const char* setting, uint64_t expectedMask, int timeoutMs, const std::wstring& hold = {})
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "AffinityProbe.exe";
    wchar_t mask[32];
    std::swprintf(mask, std::size(mask), L"0x%llx", static_cast<unsigned long long>(expectedMask));
    options.arguments = {mask, std::to_wstring(timeoutMs)};
    if (!hold.empty()) options.arguments.push_back(hold);
    options.properties = AffinityProperties(setting);
    return options;
}

// The number after `label` in the child's output, or -1.
long long Reported(const tests::ChildResult& result, const std::string& label)
{
    size_t at = result.debugOutput.find(label);
    if (at == std::string::npos) return -1;
    return std::stoll(result.debugOutput.substr(at + label.size()), nullptr, 0);
}

bool InstanceEventExists(int index)
{
    std::wstring name = L"TevraGameAffinity" + std::to_wstring(index);
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
    if (event) CloseHandle(event);
    return event != nullptr;
}

uint64_t SystemMask()
{
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    return system;
}

TEST(ProcessAffinity, PinsTheProcessToAFixedList)
{
    tests::ChildOptions options = Probe("0-1", 0x3, 5000);
    options.workingDirectory = tests::ScratchDir();
    tests::ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(Reported(result, "mask "), 0x3);
    EXPECT_EQ(result.reports, 0);
}

TEST(ProcessAffinity, ReportsAMalformedListAndPinsNothing)
{
    tests::ChildOptions options = Probe("1-2-3", 0, 0);
    options.workingDirectory = tests::ScratchDir();
    tests::ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.reports, 1) << result.debugOutput;
    EXPECT_EQ(static_cast<uint64_t>(Reported(result, "mask ")), SystemMask());
}

// Core 1's processors, from the layout as the system reports it.
uint64_t SecondCoreMask(int& cores)
{
    DWORD bytes = 0;
    GetLogicalProcessorInformation(nullptr, &bytes);
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (!GetLogicalProcessorInformation(entries.data(), &bytes)) return 0;
    cores = 0;
    int logical = 0;
    for (const auto& entry : entries) {
        if (entry.Relationship != RelationProcessorCore) continue;
        ++cores;
        logical += __builtin_popcountll(entry.ProcessorMask);
    }
    int threads = cores ? logical / cores : 0;
    return ((uint64_t{1} << threads) - 1) << threads;
}

TEST(ProcessAffinity, SpreadsTwoInstancesOverTwoCores)
{
    int cores = 0;
    const uint64_t secondCore = SecondCoreMask(cores);
    if (cores < 2) GTEST_SKIP() << "one core only";
    ASSERT_FALSE(InstanceEventExists(0) || InstanceEventExists(1)) << "another game instance is running";

    std::wstring holdName = L"AffinityProbeHold" + std::to_wstring(GetCurrentProcessId());
    HANDLE hold = CreateEventW(nullptr, TRUE, FALSE, holdName.c_str());
    ASSERT_NE(hold, nullptr);
    std::filesystem::path scratch = tests::ScratchDir();
    std::filesystem::create_directories(scratch / "first");
    std::filesystem::create_directories(scratch / "second");

    // The first instance (the setting in capitals) holds on until the second is done.
    tests::ChildOptions firstOptions = Probe("AUTO", 0, 0, holdName);
    firstOptions.workingDirectory = scratch / "first";
    auto first = std::async(std::launch::async, [&] { return tests::RunChild(firstOptions); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!InstanceEventExists(0) && std::chrono::steady_clock::now() < deadline) Sleep(1);
    EXPECT_TRUE(InstanceEventExists(0));
    EXPECT_FALSE(InstanceEventExists(1));

    tests::ChildOptions secondOptions = Probe("auto", secondCore, 3000);
    secondOptions.workingDirectory = scratch / "second";
    tests::ChildResult second = tests::RunChild(secondOptions);
    SetEvent(hold);
    tests::ChildResult firstResult = first.get();
    CloseHandle(hold);

    EXPECT_NE(second.debugOutput.find("events 0 1\n"), std::string::npos) << second.debugOutput;
    EXPECT_EQ(second.exitCode, 0u) << second.debugOutput;
    EXPECT_EQ(static_cast<uint64_t>(Reported(second, "mask ")), secondCore);
    EXPECT_LE(Reported(second, "reached in "), 1500);  // one count of the instances, about a third of a second
    EXPECT_EQ(firstResult.exitCode, 0u) << firstResult.debugOutput;
    EXPECT_NE(firstResult.debugOutput.find("events 0\n"), std::string::npos) << firstResult.debugOutput;
    EXPECT_LE(Reported(firstResult, "stopped in "), 200);  // the stop does not wait out the 30-second cycle
    EXPECT_FALSE(InstanceEventExists(0) || InstanceEventExists(1));
}

}  // namespace
