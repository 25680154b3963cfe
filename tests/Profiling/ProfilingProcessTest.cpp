// Profiling in real processes: a stand-in game loads a DLL built from the library's start-up objects and enters
// stage 2; the test reads the performance log as it grows, or plays the monitoring agent on its real port.

#include "Peers/MetricsAgent.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tests::ChildOptions;
using tests::ChildResult;

constexpr char ThreadName[] = "Tevra Profiling Thread";

// A named event that the child's "await" step waits for.
class Release {
public:
    Release()
        : name(L"ProfilingTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64())),
          event(CreateEventW(nullptr, TRUE, FALSE, name.c_str()))
    {
    }
    ~Release()
    {
        Set();
        CloseHandle(event);
    }
    void Set() { SetEvent(event); }

    const std::wstring name;

    // Sets the event when it leaves its scope. Made after the child's future, it goes first on every way out of a
    // test, a failed assertion included, so that the future does not wait for a child that waits for its release.
    struct OnExit {
        Release& release;
        ~OnExit() { release.Set(); }
    };

private:
    HANDLE event;
};

ChildOptions ProbeHost(const std::filesystem::path& dir, std::string properties, std::vector<std::wstring> options,
                       std::vector<std::wstring> steps)
{
    ChildOptions child;
    child.workingDirectory = dir;
    child.properties = std::move(properties);
    child.arguments = std::move(options);
    child.arguments.insert(child.arguments.end(), {L"load", (tests::BinDir() / "ProfilingProbe.dll").wstring(), L"call",
                                                   L"ProbeEnterStage2", L"call", L"ProbePrintState"});
    child.arguments.insert(child.arguments.end(), steps.begin(), steps.end());
    child.timeout = 60s;
    return child;
}

std::vector<std::filesystem::path> PerformanceLogs(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with("_CPUServerPerfLog.txt")) logs.push_back(entry.path());
    }
    return logs;
}

std::vector<std::string> CompleteLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct Block {
    std::string stamp;
    std::vector<std::string> labels;
    std::vector<std::string> values;
};

// Entry lines grouped by their stamp; only blocks whose last line (FPS) is in.
std::vector<Block> Blocks(const std::vector<std::string>& lines)
{
    std::vector<Block> blocks;
    Block current;
    for (size_t i = 5; i < lines.size(); ++i) {
        size_t first = lines[i].find('\t');
        size_t second = lines[i].find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        current.stamp = lines[i].substr(0, first);
        current.labels.push_back(lines[i].substr(first + 1, second - first - 1));
        current.values.push_back(lines[i].substr(second + 1));
        if (current.labels.back() == "FPS") {
            blocks.push_back(current);
            current = Block{};
        }
    }
    return blocks;
}

int SecondOfDay(const std::string& stamp)
{
    return std::stoi(stamp.substr(11, 2)) * 3600 + std::stoi(stamp.substr(14, 2)) * 60 + std::stoi(stamp.substr(17, 2));
}

TEST(PerformanceLogProcess, HeaderFromTheCommandLineThenABlockAtEveryFifthSecond)
{
    std::filesystem::path dir = tests::ScratchDir();
    Release release;
    ChildOptions options =
        ProbeHost(dir, "{}", {L"-port:4000", L"-serverIP:127.0.0.7", L"-MAXFPS:45", L"-" + std::wstring(400, L'q')},
                  {L"await", release.name});
    auto child = std::async(std::launch::async, [&] { return tests::RunChild(options); });

    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<std::filesystem::path> logs = PerformanceLogs(dir);
        if (logs.size() == 1) {
            lines = CompleteLines(tests::ReadText(logs[0]));
            if (Blocks(lines).size() >= 2) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    release.Set();
    ChildResult result = child.get();
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.reports, 0);
    EXPECT_LT(result.elapsed, 30s);
    EXPECT_NE(std::find(result.threadNames.begin(), result.threadNames.end(), ThreadName), result.threadNames.end());
    // The header's parse stored the command line's settings.
    EXPECT_NE(result.debugOutput.find("MaxFPS=45 profiling=1"), std::string::npos) << result.debugOutput;

    std::vector<std::filesystem::path> logs = PerformanceLogs(dir);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].filename().string(), std::to_string(result.processId) + "_CPUServerPerfLog.txt");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Server IP:\t127.0.0.7");
    EXPECT_EQ(lines[1], "Local IP:\t0.0.0.0");
    EXPECT_EQ(lines[2], "Port#:\t5000");
    EXPECT_EQ(lines[3], "Process ID:\t" + std::to_string(result.processId));
    EXPECT_EQ(lines[4], "==========");

    std::vector<Block> blocks = Blocks(lines);
    ASSERT_GE(blocks.size(), 2u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        EXPECT_TRUE(std::regex_match(block.stamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << block.stamp;
        EXPECT_EQ(SecondOfDay(block.stamp) % 5, 0) << block.stamp;
        if (i > 0) {
            EXPECT_EQ((SecondOfDay(block.stamp) - SecondOfDay(blocks[i - 1].stamp) + 86400) % 86400, 5);
        }
        // Processor lines, if this machine lists its processors, then the eight other figures.
        ASSERT_GE(block.labels.size(), 8u);
        std::vector<std::string> tail(block.labels.end() - 8, block.labels.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"CPU Memory", "IO Read Bytes", "IO Write Bytes", "KB Received",
                                                  "KB Sent", "KB Received(s)", "KB Sent(s)", "FPS"}));
        for (size_t j = 0; j + 8 < block.labels.size(); ++j) {
            EXPECT_TRUE(block.labels[j].starts_with("CPU Load{")) << block.labels[j];
        }
        // Nothing crossed a network and no frame was presented.
        std::vector<std::string> quiet(block.values.end() - 5, block.values.end());
        EXPECT_EQ(quiet, (std::vector<std::string>(5, "0")));
        EXPECT_GT(std::stod(block.values[block.values.size() - 8]), 0.0);
    }
}

// Stage 2 parses the command line only when the performance log writes a file.
TEST(PerformanceLogProcess, WithoutAFileLogTheCommandLineIsNotParsed)
{
    struct Case {
        const char* properties;
        const char* state;
    } cases[] = {
        {R"({"Cloud":{"Profile":{"Enabled":false}}})", "MaxFPS=-1 profiling=0"},
        {R"({"Cloud":{"Profile":{"LogEnabled":false}}})", "MaxFPS=-1 profiling=1"},
    };
    for (const Case& c : cases) {
        std::filesystem::path dir = tests::ScratchDir();
        ChildResult result = tests::RunChild(ProbeHost(dir, c.properties, {L"-MAXFPS:45"}, {}));
        EXPECT_EQ(result.exitCode, 0u) << c.properties;
        EXPECT_NE(result.debugOutput.find(c.state), std::string::npos) << result.debugOutput;
        EXPECT_TRUE(PerformanceLogs(dir).empty()) << c.properties;
    }
}

std::string Host()
{
    char host[128] = {};
    gethostname(host, sizeof(host) - 1);
    return host;
}

// The agent on its real port: three messages at each fifth second, each only after the reply to the one before, and
// again after the agent has been away.
TEST(RemoteMetricsProcess, ThreeMessagesEveryFiveSecondsEachAfterItsReply)
{
    tests::MetricsAgent agent(3030);
    ASSERT_TRUE(agent.Listening());
    std::filesystem::path dir = tests::ScratchDir();
    Release release;
    ChildOptions options = ProbeHost(dir, R"({"Cloud":{"Profile":{"RemoteLog":true},"Session":{"GameId":"g1"}}})",
                                     {L"-MAXFPS:45"}, {L"await", release.name});
    auto child = std::async(std::launch::async, [&] { return tests::RunChild(options); });
    Release::OnExit releaseOnExit{release};

    std::string prefix = "machines\\." + Host() + "\\.games\\.g1\\.instances\\.(\\d+)\\.";
    std::regex fps(R"(\{"handlers":\["metrics"\],"name":"CoreMetric","output":")" + prefix +
                   R"(fps\t0\t(\d+)\n\n","status":0,"type":"metric"\})");
    std::regex net(R"(\{"handlers":\["metrics"\],"name":"CoreMetric","output":")" + prefix +
                   R"(net\.received_KBps\t0\t(\d+)\n)" + prefix +
                   R"(net\.sent_KBps\t0\t(\d+)\n\n","status":0,"type":"metric"\})");
    std::regex memory(R"(\{"handlers":\["metrics"\],"name":"CoreMetric","output":")" + prefix +
                      R"(memory\.workingSet\t[0-9.e+]+\t(\d+)\n)" + prefix +
                      R"(memory\.privateUsage\t[-0-9.e+]+\t(\d+)\n\n","status":0,"type":"metric"\})");

    // One round of three; gives the time of the write and the process id in the path.
    auto round = [&](std::chrono::milliseconds firstWithin, long long& time, std::string& pid) {
        std::smatch match;
        std::optional<std::string> message = agent.Receive(firstWithin);
        ASSERT_TRUE(message) << "no metrics";
        ASSERT_TRUE(std::regex_match(*message, match, fps)) << *message;
        pid = match[1];
        time = std::stoll(match[2]);
        EXPECT_EQ(time % 5, 0);
        for (const std::regex* group : {&net, &memory}) {
            EXPECT_TRUE(agent.Quiet(300ms));
            ASSERT_TRUE(agent.Reply());
            message = agent.Receive(30s);
            ASSERT_TRUE(message);
            ASSERT_TRUE(std::regex_match(*message, match, *group)) << *message;
            EXPECT_EQ(match[1], pid);
            EXPECT_EQ(std::stoll(match[2]), time);
        }
        ASSERT_TRUE(agent.Reply());
    };

    long long first = 0, second = 0, resumed = 0;
    std::string pid, samePid, resumedPid;
    ASSERT_TRUE(agent.Accept(10s));
    ASSERT_NO_FATAL_FAILURE(round(12s, first, pid));
    ASSERT_NO_FATAL_FAILURE(round(7s, second, samePid));
    EXPECT_EQ(second, first + 5);
    EXPECT_EQ(samePid, pid);

    agent.Stop();
    ASSERT_TRUE(agent.Restart());
    ASSERT_TRUE(agent.Accept(15s));
    ASSERT_NO_FATAL_FAILURE(round(10s, resumed, resumedPid));
    EXPECT_GT(resumed, second);

    release.Set();
    ChildResult result = child.get();
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(pid, std::to_string(result.processId));
    EXPECT_NE(result.debugOutput.find("MaxFPS=-1 profiling=1"), std::string::npos);
}

}  // namespace
