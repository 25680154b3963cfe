// The performance log's file, its schedule and its metrics, from scripted figures.

#include "Profiling/FakeSystemCounters.h"

#include "Common/Utility/ProcessCounters.h"
#include "Profiling/GamePerformanceData.h"
#include "Profiling/PerformanceLog.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tests::FakeSystemCounters;
using tevra::PerformanceLog;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

int64_t LocalTime(int hour, int minute, int second)
{
    tm broken{};
    broken.tm_year = 2024 - 1900;
    broken.tm_mon = 5;
    broken.tm_mday = 14;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    broken.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&broken));
}

TEST(PerformanceLog, ProcessIdGoesInFrontOfTheLastComponent)
{
    struct Case {
        const char* configured;
        const char* name;
    } cases[] = {
        {"CPUServerPerfLog.txt", "4242_CPUServerPerfLog.txt"},
        {"C:\\logs\\p.txt", "C:\\logs\\4242_p.txt"},
        {"logs/sub\\p.txt", "logs/sub\\4242_p.txt"},
        {"C:/logs/", "C:/logs/4242_"},
    };
    for (const Case& c : cases) EXPECT_EQ(PerformanceLog::FileNameForProcess(c.configured, 4242), c.name);
}

TEST(PerformanceLog, WritesFallOnTheMultiplesOfFiveSeconds)
{
    struct Case {
        int64_t now;
        int64_t next;
    } cases[] = {
        {LocalTime(12, 0, 12), LocalTime(12, 0, 15)},
        {LocalTime(12, 0, 15), LocalTime(12, 0, 20)},
        {LocalTime(9, 30, 2), LocalTime(9, 30, 5)},
        {LocalTime(12, 0, 59), LocalTime(12, 1, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(PerformanceLog::NextWriteTimeAfter(c.now, 5), c.next) << c.now;
}

class PerformanceLogFile : public testing::Test {
protected:
    std::string Write(size_t processors)
    {
        if (processors) system.instanceNames = FakeSystemCounters::Processors(processors - 1);
        std::filesystem::path dir = tests::ScratchDir();
        std::string name = std::to_string(GetCurrentProcessId()) + "_perf.txt";
        tevra::GamePerformanceData data(system);
        {
            PerformanceLog log(data, (dir / "perf.txt").string());
            log.Open();
            EXPECT_EQ(log.FileName(), (dir / name).string());
            EXPECT_GT(log.NextWriteTime(), static_cast<int64_t>(std::time(nullptr)) - 1);
            log.WriteEntries(stamp);
        }
        return tests::ReadText(dir / name);
    }

    static std::string Stamp(int64_t time)
    {
        time_t calendar = time;
        tm local{};
        localtime_s(&local, &calendar);
        char text[32];
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }

    FakeSystemCounters system;
    int64_t stamp = LocalTime(9, 30, 5);
};

TEST_F(PerformanceLogFile, HeaderThenOneLinePerFigure)
{
    // The means of the history, which starts full; nothing has moved on the network.
    system.load = [](const std::wstring& path) { return path.find(L"_Total") != std::wstring::npos ? 12.5 : 1 / 3.0; };
    system.memory.ullTotalPhys = 4096ull << 20;
    system.memory.ullAvailPhys = (1024ull << 20) + (512ull << 10);
    system.io.ReadTransferCount = 123456789012ull;
    system.io.WriteTransferCount = 5;
    std::vector<std::string> lines = Lines(Write(5));
    ASSERT_EQ(lines.size(), 5u + 13u);

    std::string pid = std::to_string(GetCurrentProcessId());
    EXPECT_EQ(lines[0], "Server IP:\t127.0.0.1");
    EXPECT_EQ(lines[1], "Local IP:\t0.0.0.0");
    EXPECT_EQ(lines[2], "Port#:\t5000");
    EXPECT_EQ(lines[3], "Process ID:\t" + pid);
    EXPECT_EQ(lines[4], "==========");

    std::string at = Stamp(stamp) + "\t";
    std::vector<std::string> entries(lines.begin() + 5, lines.end());
    std::vector<std::string> expected = {
        at + "CPU Load{0}\t0.333333",
        at + "CPU Load{1}\t0.333333",
        at + "CPU Load{2}\t0.333333",
        at + "CPU Load{3}\t0.333333",
        at + "CPU Load{Total}\t12.5",
        at + "CPU Memory\t3071.5",
        at + "IO Read Bytes\t123456789012",
        at + "IO Write Bytes\t5",
        at + "KB Received\t" + std::to_string(tevra::TransportBytesReceived.load()),
        at + "KB Sent\t" + std::to_string(tevra::TransportBytesSent.load()),
        at + "KB Received(s)\t0",
        at + "KB Sent(s)\t0",
        at + "FPS\t0",
    };
    EXPECT_EQ(entries, expected);
}

TEST_F(PerformanceLogFile, TheOnlyCounterIsTheTotal)
{
    struct Case {
        size_t counters;
        std::vector<std::string> cpuLabels;
    } cases[] = {{0, {}}, {1, {"CPU Load{Total}"}}, {2, {"CPU Load{0}", "CPU Load{Total}"}}};
    for (const Case& c : cases) {
        system.instanceNames.clear();
        std::vector<std::string> lines = Lines(Write(c.counters));
        ASSERT_EQ(lines.size(), 5 + c.cpuLabels.size() + 8) << c.counters;
        for (size_t i = 0; i < c.cpuLabels.size(); ++i) {
            EXPECT_EQ(lines[5 + i].substr(20, c.cpuLabels[i].size() + 1), c.cpuLabels[i] + "\t") << c.counters;
        }
        EXPECT_EQ(lines[5 + c.cpuLabels.size()].substr(20, 11), "CPU Memory\t") << c.counters;
    }
}

TEST(PerformanceLog, AFileThatCannotBeMadeDiscardsItsLines)
{
    FakeSystemCounters system;
    tevra::GamePerformanceData data(system);
    std::filesystem::path missing = tests::ScratchDir() / "no such folder" / "perf.txt";
    PerformanceLog log(data, missing.string());
    log.Open();
    log.WriteEntries(LocalTime(12, 0, 0));
    log.ScheduleNextWrite();
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

// Stands in for the agent's client: records what the remote log asks of it.
class RecordingMetricsClient : public tevra::IMetricsClient {
public:
    struct Sent {
        int64_t time;
        std::string group;
        std::vector<std::pair<std::string, float>> metrics;
    };

    void SetRendererPrefix(int) override {}
    void SetGamePrefix(const std::string&) override {}
    void SetLobbyPrefix() override {}
    void Connect() override { ++connects; }
    void Disconnect() override {}
    bool IsConnected() override { return connected; }
    tevra::SensuState GetState() override
    {
        return connected ? tevra::SensuState::Ready : tevra::SensuState::Connecting;
    }
    void SendMetrics(int64_t time, std::span<const tevra::Metric> metrics, const char* group) override
    {
        Sent sent{time, group ? group : "(none)", {}};
        for (const tevra::Metric& metric : metrics) sent.metrics.emplace_back(metric.name, metric.value);
        this->sent.push_back(sent);
    }
    void SendCheck(const std::string&, int, const std::string&) override {}

    bool connected = false;
    int connects = 0;
    std::vector<Sent> sent;
};

TEST(RemoteMetrics, WhileDisconnectedADueWriteRetriesAtMostEveryFiveSeconds)
{
    FakeSystemCounters system;
    tevra::GamePerformanceData data(system);
    RecordingMetricsClient client;
    PerformanceLog log(data, client);
    EXPECT_EQ(log.GetMode(), PerformanceLog::Mode::Remote);
    EXPECT_EQ(client.connects, 1);

    int64_t start = LocalTime(12, 0, 5);
    struct Step {
        int64_t offset;
        int connects;
    } steps[] = {{0, 2}, {5, 2}, {10, 3}, {15, 3}, {20, 4}};
    for (const Step& step : steps) {
        log.SendRemoteMetrics(start + step.offset);
        EXPECT_EQ(client.connects, step.connects) << step.offset;
    }
    EXPECT_TRUE(client.sent.empty());
}

TEST(RemoteMetrics, ThreeGroupsAtEachDueWrite)
{
    FakeSystemCounters system;
    system.process.WorkingSetSize = 1 << 20;
    system.process.PrivateUsage = 2 << 20;
    tevra::GamePerformanceData data(system);
    // 60 frames a second.
    system.seconds = system.seconds + 1.5;
    tevra::FrameCounter.store(90);
    data.Update();
    ASSERT_EQ(data.FrameRate(), 60);

    RecordingMetricsClient client;
    client.connected = true;
    PerformanceLog log(data, client);
    int64_t now = LocalTime(12, 0, 10);
    log.SendRemoteMetrics(now);
    ASSERT_EQ(client.sent.size(), 3u);
    using Values = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(client.sent[0].group, "(none)");
    EXPECT_EQ(client.sent[0].metrics, (Values{{"fps", 60.0f}}));
    EXPECT_EQ(client.sent[1].group, "net");
    EXPECT_EQ(client.sent[1].metrics, (Values{{"received_KBps", 0.0f}, {"sent_KBps", 0.0f}}));
    EXPECT_EQ(client.sent[2].group, "memory");
    EXPECT_EQ(client.sent[2].metrics, (Values{{"workingSet", 1048576.0f}, {"privateUsage", 2097152.0f}}));
    for (const auto& sent : client.sent) EXPECT_EQ(sent.time, now);
    EXPECT_EQ(client.connects, 1);
}

}  // namespace
