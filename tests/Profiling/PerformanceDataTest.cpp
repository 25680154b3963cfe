// Processor, memory, network and frame-rate figures on a scripted machine.

#include "Profiling/FakeSystemCounters.h"

#include "Common/Utility/ProcessCounters.h"
#include "Profiling/ConfiguredGpuIndex.h"
#include "Profiling/CpuStats.h"
#include "Profiling/GamePerformanceData.h"
#include "Profiling/NetworkStats.h"
#include "Utility/PropertyTestTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tests::FakeSystemCounters;
using tevra::CpuStats;

std::wstring ProcessorPath(const std::wstring& instance)
{
    return L"\\Processor(" + instance + L")\\% Processor Time";
}

TEST(CpuStats, OneCounterPerProcessorInstanceWithTheTotalLast)
{
    std::wstring longName(250, L'x');
    struct Case {
        const char* name;
        std::vector<std::wstring> instances;
        size_t counters;
        std::wstring lastPath;
    } cases[] = {
        {"eight processors", FakeSystemCounters::Processors(8), 9, ProcessorPath(L"_Total")},
        {"exactly 64 instances", FakeSystemCounters::Processors(63), 64, ProcessorPath(L"_Total")},
        // The 64th counter is the total, not processor 63.
        {"more than 64 instances", FakeSystemCounters::Processors(100), 64, ProcessorPath(L"_Total")},
        {"a name too long for a path", {L"0", longName, L"_Total"}, 2, ProcessorPath(L"_Total")},
    };
    for (const Case& c : cases) {
        FakeSystemCounters system;
        system.instanceNames = c.instances;
        CpuStats stats(system);
        ASSERT_EQ(stats.CounterCount(), c.counters) << c.name;
        EXPECT_EQ(stats.Counter(0).Path(), ProcessorPath(L"0")) << c.name;
        EXPECT_EQ(stats.Counter(c.counters - 1).Path(), c.lastPath) << c.name;
        if (c.counters == 64) {
            EXPECT_EQ(stats.Counter(62).Path(), ProcessorPath(L"62")) << c.name;
        }
    }
}

TEST(CpuStats, NoCountersWhenTheProcessorsCannotBeListed)
{
    struct Case {
        const char* name;
        void (*script)(FakeSystemCounters&);
    } cases[] = {
        {"no object name", [](FakeSystemCounters& s) { s.lookupFails = true; }},
        {"first enumeration succeeds outright", [](FakeSystemCounters& s) { s.firstEnumStatus = ERROR_SUCCESS; }},
        {"first enumeration fails", [](FakeSystemCounters& s) { s.firstEnumStatus = PDH_CSTATUS_NO_OBJECT; }},
        {"empty instance list", [](FakeSystemCounters& s) { s.instanceNames.clear(); }},
        {"second enumeration fails", [](FakeSystemCounters& s) { s.secondEnumFails = true; }},
    };
    for (const Case& c : cases) {
        FakeSystemCounters system;
        system.instanceNames = FakeSystemCounters::Processors(4);
        c.script(system);
        CpuStats stats(system);
        EXPECT_EQ(stats.CounterCount(), 0u) << c.name;
        stats.Sample();
        EXPECT_EQ(system.collections, 0) << c.name;
    }
}

// The history starts full with the first sample; afterwards each mean covers the last eight samples.
TEST(CpuStats, MeansCoverTheLastEightSamples)
{
    FakeSystemCounters system;
    system.instanceNames = FakeSystemCounters::Processors(1);
    system.refusedPaths = {ProcessorPath(L"_Total")};
    float next = 40.0f;
    system.load = [&](const std::wstring&) { return next; };
    system.memory.ullTotalPhys = 4096ull << 20;
    system.memory.ullAvailPhys = 1024ull << 20;
    system.process.WorkingSetSize = 1 << 20;
    system.process.PrivateUsage = 2 << 20;
    system.io.ReadTransferCount = 7;
    system.io.WriteTransferCount = 9;

    CpuStats stats(system);
    ASSERT_EQ(stats.CounterCount(), 2u);
    EXPECT_EQ(stats.MeanLoad(0), 40.0f);
    EXPECT_EQ(stats.MeanLoad(1), 0.0f);  // did not open: stays 0
    EXPECT_EQ(stats.MeanUsedPhysicalMiB(), 3072.0f);
    EXPECT_EQ(stats.MeanWorkingSetBytes(), 1048576.0f);
    EXPECT_EQ(stats.MeanPrivateUsageBytes(), 2097152.0f);
    EXPECT_EQ(stats.IoReadBytes(), 7u);
    EXPECT_EQ(stats.IoWriteBytes(), 9u);

    // Four samples of 80: half the history.
    next = 80.0f;
    system.memory.ullAvailPhys = 2048ull << 20;
    for (int i = 0; i < 4; ++i) stats.Sample();
    EXPECT_EQ(stats.MeanLoad(0), 60.0f);
    EXPECT_EQ(stats.MeanUsedPhysicalMiB(), 2560.0f);

    // A failed memory or I/O query keeps the older record; the slot still moves on.
    system.memoryFails = true;
    system.ioFails = true;
    system.io.ReadTransferCount = 70;
    for (int i = 0; i < 4; ++i) stats.Sample();
    EXPECT_EQ(stats.MeanLoad(0), 80.0f);
    EXPECT_EQ(stats.MeanUsedPhysicalMiB(), 2560.0f);
    EXPECT_EQ(stats.IoReadBytes(), 7u);

    // A failed read gives 0 for its sample.
    system.collectFails = true;
    stats.Sample();
    EXPECT_EQ(stats.MeanLoad(0), 70.0f);
}

TEST(CpuStats, CountersAreClosedWithTheStatistics)
{
    FakeSystemCounters system;
    system.instanceNames = FakeSystemCounters::Processors(3);
    system.refusedPaths = {ProcessorPath(L"1")};
    {
        CpuStats stats(system);
        EXPECT_EQ(stats.CounterCount(), 4u);
        // The refused one closed its query at once.
        EXPECT_EQ(system.closedQueries, 1);
    }
    EXPECT_EQ(system.removedCounters, 3);
    EXPECT_EQ(system.closedQueries, 4);
}

TEST(PerformanceData, SamplesOnlyWhenMoreThanASecondHasPassed)
{
    FakeSystemCounters system;
    tevra::GamePerformanceData data(system);
    EXPECT_EQ(data.GetGpuStats(), nullptr);
    int queries = system.memoryQueries;
    uint64_t frames = tevra::FrameCounter.load();

    // The first rate counts every frame since the process started.
    tevra::FrameCounter += 150;
    system.seconds = 100.5;
    data.Update();
    system.seconds = 101.0;
    data.Update();
    EXPECT_EQ(system.memoryQueries, queries);
    EXPECT_EQ(data.FrameRate(), 0);

    system.seconds = 101.5;
    data.Update();
    EXPECT_EQ(system.memoryQueries, queries + 1);
    EXPECT_NEAR(data.FrameRate(), (frames + 150) / 1.5, 1.0);

    // 150 frames in 1.5 s.
    tevra::FrameCounter += 150;
    system.seconds = 102.0;
    data.Update();
    EXPECT_EQ(system.memoryQueries, queries + 1);
    system.seconds = 103.0;
    data.Update();
    EXPECT_EQ(data.FrameRate(), 100);

    // None in the next 2 s.
    system.seconds = 105.0;
    data.Update();
    EXPECT_EQ(data.FrameRate(), 0);
    data.SetFrameRate(55.0f);
    EXPECT_EQ(data.FrameRate(), 0);
}

TEST(NetworkStats, RatesAreTheGrowthOfTheTotalsInKiBPerSecond)
{
    FakeSystemCounters system;
    tevra::NetworkStats stats(system);
    uint64_t received = tevra::TransportBytesReceived.load();
    uint64_t sent = tevra::TransportBytesSent.load();
    stats.UpdateReceived();
    stats.UpdateSent();

    system.seconds = 101.0;
    tevra::AddTransportBytesReceived(2048);
    stats.UpdateReceived();
    stats.UpdateSent();
    EXPECT_EQ(stats.ReceivedRate(), 2.0f);
    EXPECT_EQ(stats.ReceivedTotal(), received + 2048);
    EXPECT_EQ(stats.SentRate(), 0.0f);
    EXPECT_EQ(stats.SentTotal(), sent);

    system.seconds = 103.0;
    tevra::AddTransportBytesSent(4096);
    stats.UpdateReceived();
    stats.UpdateSent();
    EXPECT_EQ(stats.ReceivedRate(), 0.0f);
    EXPECT_EQ(stats.SentRate(), 2.0f);
    EXPECT_EQ(stats.SentTotal(), sent + 4096);
}

class ConfiguredGpuIndex : public tests::PropertyTreeTest {};

TEST_F(ConfiguredGpuIndex, OnlyAnIntegerNamesAnAdapter)
{
    struct Case {
        const char* tree;
        int index;
    } cases[] = {
        {R"({"Cloud":{"Renderer":{"GPU":1}}})", 1},
        {R"({"Cloud":{"Renderer":{"GPU":"1"}}})", -1},
        {R"({"Cloud":{"Renderer":{}}})", -1},
    };
    for (const Case& c : cases) {
        UseTree(c.tree);
        EXPECT_EQ(tevra::GetConfiguredGpuIndex(), c.index) << c.tree;
    }
}

}  // namespace
