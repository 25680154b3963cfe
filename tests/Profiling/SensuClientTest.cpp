// The monitoring agent's client against a scripted agent on loopback.

#include "Common/Networking/SensuClient.h"
#include "Peers/MetricsAgent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tests::MetricsAgent;
using tevra::Metric;
using tevra::SensuClient;
using tevra::SensuState;

bool WaitForState(SensuClient& client, SensuState state, std::chrono::milliseconds limit = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (client.GetState() != state) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string Host()
{
    char host[128] = {};
    gethostname(host, sizeof(host) - 1);
    return host;
}

std::string GamePrefix(const std::string& gameId)
{
    return "machines." + Host() + ".games." + gameId + ".instances." + std::to_string(GetCurrentProcessId());
}

std::string MetricsMessage(const std::string& output)
{
    return R"({"handlers":["metrics"],"name":"CoreMetric","output":")" + output + R"(","status":0,"type":"metric"})";
}

// A client connected to a fresh agent, with the game prefix of g1.
class SensuClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(agent.Listening());
        client.SetGamePrefix("g1");
        client.Connect();
        ASSERT_TRUE(agent.Accept());
        ASSERT_TRUE(WaitForState(client, SensuState::Ready));
    }

    void SendFps(int64_t time, float value, const char* group = nullptr)
    {
        const Metric metrics[] = {{"fps", value}};
        client.SendMetrics(time, metrics, group);
    }

    MetricsAgent agent;
    SensuClient client{agent.Port()};
};

TEST(SensuClientPrefix, NamesTheMachineAndTheProcess)
{
    MetricsAgent agent;
    SensuClient client(agent.Port());
    client.SetGamePrefix("");
    EXPECT_EQ(client.Prefix(), "");
    client.SetGamePrefix("g1");
    EXPECT_EQ(client.Prefix(), GamePrefix("g1"));
    client.SetGamePrefix("");
    EXPECT_EQ(client.Prefix(), GamePrefix("g1"));
    client.SetRendererPrefix(3);
    EXPECT_EQ(client.Prefix(), "machines." + Host() + ".talsby.gpu_3");
    client.SetLobbyPrefix();
    EXPECT_EQ(client.Prefix(), "machines." + Host() + ".lobby");
}

TEST(SensuClientPrefix, WithoutAGameIdNothingIsSentEvenWhenConnected)
{
    MetricsAgent agent;
    SensuClient client(agent.Port());
    client.SetGamePrefix("");
    client.Connect();
    ASSERT_TRUE(agent.Accept());
    ASSERT_TRUE(WaitForState(client, SensuState::Ready));
    const Metric metrics[] = {{"fps", 30.0f}};
    client.SendMetrics(1000, metrics, nullptr);
    EXPECT_TRUE(agent.Quiet(500ms));
    EXPECT_EQ(client.GetState(), SensuState::Ready);
}

TEST_F(SensuClientTest, MetricLinesUnderThePrefixAndTheGroup)
{
    const Metric metrics[] = {{"received_KBps", 1.5f}, {"", 9.0f}, {"sent_KBps", 1234567.0f}};
    client.SendMetrics(1718000005, metrics, "net");
    std::string prefix = GamePrefix("g1") + ".net.";
    EXPECT_EQ(agent.Receive(), MetricsMessage(prefix + "received_KBps\t1.5\t1718000005\n" + prefix +
                                              "sent_KBps\t1.23457e+06\t1718000005\n\n"));
    ASSERT_TRUE(agent.Reply());
    SendFps(77, 30.0f);
    EXPECT_EQ(agent.Receive(), MetricsMessage(GamePrefix("g1") + ".fps\t30\t77\n\n"));
    ASSERT_TRUE(agent.Reply());
    client.SendCheck("disk", 2, "low\tspace \"C:\\\"");
    EXPECT_EQ(agent.Receive(), R"({"name":"disk","output":"low)"
                               "\t"
                               R"(space \"C:\\\"","status":2})");
}

// Each message waits for the agent's reply to the one before. Any bytes are a reply: a long one is read in pieces,
// and each piece counts.
TEST_F(SensuClientTest, OneMessageInFlightAtATime)
{
    for (int64_t time = 1; time <= 4; ++time) SendFps(time, 1.0f);
    EXPECT_EQ(client.GetState(), SensuState::AwaitingReply);
    auto receiveTime = [&](int64_t time) {
        std::optional<std::string> message = agent.Receive();
        ASSERT_TRUE(message) << time;
        EXPECT_NE(message->find("\t" + std::to_string(time) + "\n"), std::string::npos) << *message;
    };
    receiveTime(1);
    EXPECT_TRUE(agent.Quiet(300ms));
    ASSERT_TRUE(agent.Reply("x"));
    receiveTime(2);
    EXPECT_TRUE(agent.Quiet(300ms));
    ASSERT_TRUE(agent.Reply(std::string(300, 'r')));
    receiveTime(3);
    receiveTime(4);
    EXPECT_TRUE(agent.Quiet(300ms));
    ASSERT_TRUE(agent.Reply());
    EXPECT_TRUE(WaitForState(client, SensuState::Ready));
}

TEST_F(SensuClientTest, QuotesInTheGameIdAreEscapedAndOversizedMessagesDropped)
{
    client.SetGamePrefix("a\"b\\c");
    SendFps(5, 1.0f);
    std::string escaped =
        "machines." + Host() + ".games.a\\\"b\\\\c.instances." + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(agent.Receive(), MetricsMessage(escaped + ".fps\t1\t5\n\n"));
    ASSERT_TRUE(agent.Reply());

    // 1023 characters fit, 1024 do not; the client goes on with the next message.
    std::string shortest = MetricsMessage(GamePrefix("") + ".fps\t1\t5\n\n");
    std::string filler(1023 - shortest.size(), 'g');
    client.SetGamePrefix(filler + "x");
    SendFps(5, 1.0f);
    client.SetGamePrefix(filler);
    SendFps(5, 1.0f);
    std::string message = agent.Receive().value_or("");
    EXPECT_EQ(message.size(), 1023u);
    EXPECT_NE(message.find(".games." + filler + ".instances."), std::string::npos);
    EXPECT_TRUE(agent.Quiet(300ms));
}

// Behind an agent that does not answer, only the newest messages wait.
TEST_F(SensuClientTest, TheQueueKeepsTheNewestMessages)
{
    constexpr int64_t queued = SensuClient::MaxQueuedMessages + 10;
    for (int64_t time = 0; time <= queued; ++time) SendFps(time, 1.0f);
    std::vector<int64_t> times;
    while (std::optional<std::string> message = agent.Receive(1s)) {
        size_t end = message->rfind("\n\n");
        size_t start = message->rfind('\t', end);
        times.push_back(std::stoll(message->substr(start + 1, end - start - 1)));
        ASSERT_TRUE(agent.Reply());
    }
    ASSERT_EQ(times.size(), SensuClient::MaxQueuedMessages + 1);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], queued - int64_t(SensuClient::MaxQueuedMessages) + 1);
    EXPECT_EQ(times.back(), queued);
}

// The message in flight is lost with the connection; the queued ones go out after the next connection.
TEST_F(SensuClientTest, QueuedMessagesSurviveALostConnection)
{
    SendFps(1, 1.0f);
    SendFps(2, 1.0f);
    ASSERT_TRUE(agent.Receive());
    agent.CloseClient();
    ASSERT_TRUE(WaitForState(client, SensuState::Idle));
    SendFps(3, 1.0f);  // dropped: not connected

    client.Connect();
    ASSERT_TRUE(agent.Accept());
    std::string message = agent.Receive().value_or("");
    EXPECT_NE(message.find("\t2\n"), std::string::npos) << message;
    ASSERT_TRUE(agent.Reply());
    EXPECT_TRUE(agent.Quiet(300ms));
    EXPECT_TRUE(WaitForState(client, SensuState::Ready));
}

TEST(SensuClientConnect, AnAttemptWithoutAnAgentEndsIdleAndCanBeRepeated)
{
    MetricsAgent agent;
    uint16_t port = agent.Port();
    agent.Stop();
    SensuClient client(port);
    client.SetGamePrefix("g1");
    for (int attempt = 0; attempt < 2; ++attempt) {
        client.Connect();
        client.Connect();  // under way: changes nothing
        EXPECT_FALSE(client.IsConnected());
        ASSERT_TRUE(WaitForState(client, SensuState::Idle, 30s)) << attempt;
    }
    ASSERT_TRUE(agent.Restart());
    client.Connect();
    ASSERT_TRUE(agent.Accept());
    EXPECT_TRUE(WaitForState(client, SensuState::Ready));
}

}  // namespace
