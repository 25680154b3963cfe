// Starting and stopping profiling in this process, on a scripted machine.

#include "Profiling/FakeSystemCounters.h"

#include "Profiling/Profiling.h"
#include "Support/Scratch.h"
#include "Utility/PropertyTestTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tests::FakeSystemCounters;
using tevra::ProfilingState;

// Records the prefix and the connection attempts; never connects.
class SilentMetricsClient : public tevra::IMetricsClient {
public:
    void SetRendererPrefix(int) override {}
    void SetGamePrefix(const std::string& gameId) override { prefixes.push_back(gameId); }
    void SetLobbyPrefix() override {}
    void Connect() override { ++connects; }
    void Disconnect() override {}
    bool IsConnected() override { return false; }
    tevra::SensuState GetState() override { return tevra::SensuState::Idle; }
    void SendMetrics(int64_t, std::span<const tevra::Metric>, const char*) override {}
    void SendCheck(const std::string&, int, const std::string&) override {}

    std::vector<std::string> prefixes;
    std::atomic<int> connects{0};
};

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Profiling : public tests::PropertyTreeTest {
protected:
    FakeSystemCounters system;
    SilentMetricsClient metrics;
    ProfilingState state;
};

TEST_F(Profiling, WithoutALogTheThreadStillSamples)
{
    UseTree(R"({"Cloud":{"Profile":{"LogEnabled":false},"Session":{"GameId":"g1"}}})");
    ASSERT_TRUE(tevra::StartProfiling(state, system, metrics));
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.log, nullptr);
    ASSERT_NE(state.data, nullptr);
    EXPECT_EQ(metrics.prefixes, std::vector<std::string>{"g1"});
    // A second start while running does nothing.
    ASSERT_TRUE(tevra::StartProfiling(state, system, metrics));
    EXPECT_EQ(metrics.prefixes.size(), 1u);

    int queries = system.memoryQueries;
    system.seconds = system.seconds + 1.5;
    EXPECT_TRUE(WaitFor([&] { return system.memoryQueries > queries; }));
    EXPECT_TRUE(tevra::StopProfiling(state));
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.thread, INVALID_HANDLE_VALUE);
    EXPECT_EQ(state.data, nullptr);
    EXPECT_EQ(metrics.connects, 0);
}

TEST_F(Profiling, SwitchedOffAtTheFirstStartStaysOff)
{
    EXPECT_TRUE(tevra::StopProfiling(state));
    UseTree(R"({"Cloud":{"Profile":{"Enabled":false}}})");
    ASSERT_TRUE(tevra::StartProfiling(state, system, metrics));
    EXPECT_FALSE(state.running);
    UseTree(R"({"Cloud":{"Profile":{"Enabled":true}}})");
    ASSERT_TRUE(tevra::StartProfiling(state, system, metrics));
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.data, nullptr);
    EXPECT_EQ(state.thread, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(metrics.prefixes.empty());
    EXPECT_TRUE(tevra::StopProfiling(state));
}

TEST_F(Profiling, TheLogFileAndTheRemoteLogAreMadeAtTheStart)
{
    std::filesystem::path dir = tests::ScratchDir();
    std::string pid = std::to_string(GetCurrentProcessId());
    UseTree(R"({"Cloud":{"Profile":{"LogFile":")" + (dir / "p.txt").generic_string() + R"("}}})");
    ASSERT_TRUE(tevra::StartProfiling(state, system, metrics));
    ASSERT_NE(state.log, nullptr);
    EXPECT_EQ(state.log->GetMode(), tevra::PerformanceLog::Mode::File);
    EXPECT_EQ(tests::ReadText(dir / (pid + "_p.txt")).substr(0, 10), "Server IP:");
    EXPECT_TRUE(tevra::StopProfiling(state));
    EXPECT_EQ(state.log, nullptr);

    ProfilingState remote;
    UseTree(R"({"Cloud":{"Profile":{"RemoteLog":true}}})");
    ASSERT_TRUE(tevra::StartProfiling(remote, system, metrics));
    ASSERT_NE(remote.log, nullptr);
    EXPECT_EQ(remote.log->GetMode(), tevra::PerformanceLog::Mode::Remote);
    EXPECT_EQ(metrics.connects, 1);
    // The prefix is given in both modes, here without a game id.
    EXPECT_EQ(metrics.prefixes, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(tevra::StopProfiling(remote));
}

// Detach must not wait without end for a thread that does not come back: the stop gives up after about a second and
// leaves the data to the thread, which may still be using it.
TEST_F(Profiling, StopGivesUpOnAThreadThatDoesNotEndAndLeavesItsData)
{
    UseTree(R"({"Cloud":{"Profile":{"LogEnabled":false}}})");
    std::mutex mutex;
    std::condition_variable released;
    std::atomic<bool> block{false};
    bool blocking = false;
    bool gateOpen = false;
    system.onSeconds = [&] {
        if (!block) return;
        std::unique_lock lock(mutex);
        blocking = true;
        released.notify_all();
        released.wait(lock, [&] { return gateOpen; });
    };
    ASSERT_TRUE(tevra::StartProfiling(state, system, metrics));
    block = true;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(released.wait_for(lock, 10s, [&] { return blocking; }));
    }

    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(tevra::StopProfiling(state));
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 900ms);
    EXPECT_NE(state.data, nullptr);
    EXPECT_NE(state.thread, INVALID_HANDLE_VALUE);
    // Nor can it start again while that thread holds the data.
    EXPECT_FALSE(tevra::StartProfiling(state, system, metrics));

    {
        std::lock_guard guard(mutex);
        gateOpen = true;
    }
    released.notify_all();
    EXPECT_TRUE(tevra::StopProfiling(state));
    EXPECT_EQ(state.data, nullptr);
    EXPECT_EQ(state.thread, INVALID_HANDLE_VALUE);
}

}  // namespace
