// The video port against the scripted player on loopback: admission, frames in order, flow control, pings, the
// bandwidth test, the UDP echo, a player that does not read, and the client log. A small stand-in for the render
// context binds one stream at a time and pumps frames into it the way the renderer does.

#include "Common/Utility/Json.h"
#include "Networking/VideoPort/CloudClientStreamingContext.h"
#include "Networking/VideoPort/CloudStreamingServer.h"
#include "Networking/VideoPort/RoundTripWindow.h"
#include "Networking/VideoPort/StreamLogs.h"
#include "Peers/FramePeer.h"
#include "Peers/VideoPlayer.h"
#include "Support/Scratch.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace peers;
using tevra::CloudClientStreamingContext;

const std::string SessionToken(64, 'k');

// Binds an admitted stream, unbinds exactly the stream that is bound, and sends frames whose first 8 bytes count.
class StandInRenderer {
public:
    explicit StandInRenderer(tevra::CloudStreamingServer& server) : server(server) {}
    ~StandInRenderer() { StopPump(); }

    void Start(uint16_t port)
    {
        server.Start(
            port,
            [this](const tevra::StreamToken& token, CloudClientStreamingContext&, tevra::UserCloudId& id) {
                if (bound.load()) return false;
                std::string configured;
                tevra::GetStringProperty(configured, "Cloud.Session.Token", "");
                if (configured.size() == 64 && std::memcmp(configured.data(), token.characters, 64) != 0) return false;
                id = tevra::UserCloudId("player");
                return true;
            },
            [this](CloudClientStreamingContext& stream) {
                bound.store(&stream);
                stream.SendRendererInfo();
            },
            [this](CloudClientStreamingContext& stream) {
                CloudClientStreamingContext* expected = &stream;
                bound.compare_exchange_strong(expected, nullptr);
                releases.fetch_add(1);
            });
        pump = std::thread([this] { Pump(); });
    }

    void StopPump()
    {
        running.store(false);
        if (pump.joinable()) pump.join();
    }

    std::atomic<CloudClientStreamingContext*> bound{nullptr};
    std::atomic<int> releases{0};
    std::atomic<uint32_t> frameBytes{20000};
    std::atomic<uint64_t> framesSent{0};

private:
    void Pump()
    {
        std::vector<uint8_t> bytes;
        uint64_t counter = 0;
        tevra::FrameTimingRecord timing;
        timing.gameFrame = 16.5;
        while (running.load()) {
            CloudClientStreamingContext* stream = bound.load();
            if (!stream) {
                Sleep(1);
                continue;
            }
            bytes.assign(frameBytes.load(), 0xAB);
            std::memcpy(bytes.data(), &counter, sizeof(counter));
            tevra::EncodedFrame frame;
            frame.width = 64;
            frame.height = 64;
            frame.bytes = bytes.data();
            frame.byteCount = uint32_t(bytes.size());
            if (stream->SendFrame(frame, timing)) {
                ++counter;
                framesSent.fetch_add(1);
            }
            stream->StreamingFlowControl();
            Sleep(5);
        }
    }

    tevra::CloudStreamingServer& server;
    std::atomic<bool> running{true};
    std::thread pump;
};

class VideoPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
        StartWinsock();
        port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        renderer.StopPump();
        server.Stop();
    }

    void StartServer() { renderer.Start(port); }

    // Connects, checks the flow-control state that opens every connection, and is admitted with token.
    void Admit(VideoPlayer& player, const std::string& token)
    {
        ASSERT_TRUE(player.Connect(port));
        auto state = player.Receive();
        ASSERT_TRUE(state);
        EXPECT_EQ(state.type, VideoFlowState);
        EXPECT_EQ(state.payload, std::vector<uint8_t>{1});
        ASSERT_TRUE(player.SendToken(token));
        auto info = player.ReceiveType(VideoRendererInfo);
        ASSERT_TRUE(info);
        ASSERT_EQ(info.payload.size(), 8u);
        EXPECT_EQ(GetU32(info.payload, 0), 0u);
    }

    // The counters of the next count frames, acknowledging each one.
    std::vector<uint64_t> ReceiveFrames(VideoPlayer& player, int count, bool acknowledge = true)
    {
        std::vector<uint64_t> counters;
        for (int i = 0; i < count; ++i) {
            auto frame = player.ReceiveType(VideoFrame, 10s);
            if (!frame) break;
            uint64_t counter = 0;
            std::memcpy(&counter, frame.payload.data(), sizeof(counter));
            counters.push_back(counter);
            if (acknowledge) player.SendAcknowledge(uint32_t(frame.payload.size()));
        }
        return counters;
    }

    // Frames that arrive within the time, acknowledging each or not.
    int CountFrames(VideoPlayer& player, std::chrono::milliseconds time, bool acknowledge)
    {
        int frames = 0;
        auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            auto message = player.Receive(std::max(left, 1ms));
            if (!message) break;
            if (message.type != VideoFrame) continue;
            ++frames;
            if (acknowledge) player.SendAcknowledge(uint32_t(message.payload.size()));
        }
        return frames;
    }

    uint16_t port = 0;
    tevra::CloudStreamingServer server;
    StandInRenderer renderer{server};
};

TEST_F(VideoPortTest, AdmitsTheTokenAndStreamsFramesInOrderWithPingsBothWays)
{
    tevra::SetStringProperty("Cloud.Session.Token", SessionToken);
    StartServer();
    VideoPlayer player;
    Admit(player, SessionToken);
    std::vector<uint64_t> counters = ReceiveFrames(player, 30);
    ASSERT_EQ(counters.size(), 30u);
    for (size_t i = 1; i < counters.size(); ++i) EXPECT_EQ(counters[i], counters[i - 1] + 1);

    // The server's ping carries its clock in seconds; the player's ping comes back unchanged.
    auto ping = player.ReceiveType(VideoPing, 30s);
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping.payload.size(), 8u);
    EXPECT_GT(GetF64(ping.payload, 0), 0.0);
    ASSERT_TRUE(player.Send(VideoPong, ping.payload));
    std::vector<uint8_t> stamp = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(player.Send(VideoPing, stamp));
    auto pong = player.ReceiveType(VideoPong, 30s);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong.payload, stamp);

    // The port takes IPv6 clients as well.
    player.Close();
    ASSERT_TRUE(WaitUntil([&] { return renderer.bound.load() == nullptr; }));
    VideoPlayer ipv6;
    ASSERT_TRUE(ipv6.ConnectIPv6(port));
    ASSERT_TRUE(ipv6.SendToken(SessionToken));
    ASSERT_TRUE(ipv6.ReceiveType(VideoRendererInfo));
    EXPECT_EQ(ReceiveFrames(ipv6, 2).size(), 2u);
}

TEST_F(VideoPortTest, RefusalsCloseWithoutAFrameWhileTheBoundPlayerKeepsReceiving)
{
    tevra::SetStringProperty("Cloud.Session.Token", SessionToken);
    StartServer();
    VideoPlayer bound;
    Admit(bound, SessionToken);
    ASSERT_EQ(ReceiveFrames(bound, 3).size(), 3u);

    struct Intruder {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> payload;
        bool headerOnly = false;
    };
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::string wrong = SessionToken;
    wrong[63] = 'x';
    const Intruder intruders[] = {
        {"wrong token", VideoToken, text(wrong)},
        {"63 characters", VideoToken, text(SessionToken.substr(0, 63))},
        {"65 characters", VideoToken, text(SessionToken + "k")},
        {"user id before a token", VideoUserId, text("someone")},
        {"second player", VideoToken, text(SessionToken)},
        {"type 18", 18, {}},
        {"size 65536", VideoPong, {}, true},
        {"wrong size", VideoAcknowledge, {1, 2}},
    };
    for (const Intruder& intruder : intruders) {
        SCOPED_TRACE(intruder.name);
        VideoPlayer other;
        ASSERT_TRUE(other.Connect(port));
        if (intruder.headerOnly) {
            ASSERT_TRUE(other.SendHeader(intruder.type, 65536));
        } else {
            ASSERT_TRUE(other.Send(intruder.type, intruder.payload));
        }
        std::vector<uint32_t> received;
        EXPECT_TRUE(other.WaitForClose(10s, &received));
        for (uint32_t type : received) EXPECT_NE(type, VideoFrame);
        EXPECT_EQ(ReceiveFrames(bound, 2).size(), 2u);
    }

    // Every refused connection gives its context back: far more refusals than the socket layer has room for.
    for (int i = 0; i < 100; ++i) {
        VideoPlayer other;
        ASSERT_TRUE(other.Connect(port));
        ASSERT_TRUE(other.SendToken(wrong));
        ASSERT_TRUE(other.WaitForClose(10s)) << i;
    }
    EXPECT_EQ(ReceiveFrames(bound, 2).size(), 2u);
    bound.Close();
    ASSERT_TRUE(WaitUntil([&] { return renderer.bound.load() == nullptr; }));
    VideoPlayer next;
    Admit(next, SessionToken);
    EXPECT_EQ(ReceiveFrames(next, 2).size(), 2u);
}

TEST_F(VideoPortTest, ConnectionsBeyondWhatTheSocketLayerWatchesAreClosedAndRecovered)
{
    StartServer();
    // More idle connections at once than one wait of the socket layer can watch: the oldest, which have not proved
    // the token, give way to the newest.
    constexpr int crowd = 80;
    std::vector<std::unique_ptr<VideoPlayer>> players;
    for (int i = 0; i < crowd; ++i) {
        players.push_back(std::make_unique<VideoPlayer>());
        ASSERT_TRUE(players.back()->Connect(port)) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return renderer.releases.load() > 0; }));
    EXPECT_LT(renderer.releases.load(), crowd);
    // The last ones are served as ever.
    std::vector<uint8_t> stamp(8, 3);
    ASSERT_TRUE(players.back()->Send(VideoPing, stamp));
    EXPECT_TRUE(players.back()->ReceiveType(VideoPong));
    players.clear();
    // Every one of them gave its place back.
    ASSERT_TRUE(WaitUntil([&] { return renderer.releases.load() >= crowd; }, 20s)) << renderer.releases.load();
    VideoPlayer player;
    Admit(player, SessionToken);
    EXPECT_EQ(ReceiveFrames(player, 2).size(), 2u);
}

TEST_F(VideoPortTest, ASecondTokenFromTheBoundPlayerEndsItsStream)
{
    StartServer();
    VideoPlayer player;
    Admit(player, SessionToken);
    ASSERT_EQ(ReceiveFrames(player, 2).size(), 2u);
    ASSERT_TRUE(player.SendToken(SessionToken));
    EXPECT_TRUE(player.WaitForClose());
    ASSERT_TRUE(WaitUntil([&] { return renderer.bound.load() == nullptr; }));
    VideoPlayer next;
    Admit(next, SessionToken);
    EXPECT_EQ(ReceiveFrames(next, 2).size(), 2u);
}

TEST_F(VideoPortTest, StopUnbindsTheBoundStreamAndClosesEveryConnection)
{
    StartServer();
    VideoPlayer player, idle;
    Admit(player, SessionToken);
    ASSERT_EQ(ReceiveFrames(player, 2).size(), 2u);
    ASSERT_TRUE(idle.Connect(port));
    ASSERT_TRUE(idle.Receive());
    renderer.StopPump();
    server.Stop();
    EXPECT_EQ(renderer.bound.load(), nullptr);
    EXPECT_TRUE(player.WaitForClose());
    EXPECT_TRUE(idle.WaitForClose());
    VideoPlayer late;
    EXPECT_FALSE(late.Connect(port));
}

TEST_F(VideoPortTest, TheNextConnectionOfAReusedContextGetsNoFrameOfTheLastOne)
{
    StartServer();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        VideoPlayer player;
        Admit(player, SessionToken);
        ASSERT_EQ(ReceiveFrames(player, 3).size(), 3u);
        player.Close();
        ASSERT_TRUE(WaitUntil([&] { return renderer.bound.load() == nullptr; }));
        // Unadmitted, the next player hears only the flow-control state and pings.
        VideoPlayer silent;
        ASSERT_TRUE(silent.Connect(port));
        auto first = silent.Receive();
        ASSERT_TRUE(first);
        EXPECT_EQ(first.type, VideoFlowState);
        bool timedOut = false;
        while (auto message = silent.Receive(300ms, &timedOut)) EXPECT_EQ(message.type, VideoPing);
        EXPECT_TRUE(timedOut);
    }
}

TEST_F(VideoPortTest, UnacknowledgedFramesSlowToTenASecondAndRecover)
{
    renderer.frameBytes.store(30000);
    StartServer();
    VideoPlayer player;
    Admit(player, SessionToken);
    ASSERT_EQ(ReceiveFrames(player, 5).size(), 5u);

    // Each frame beyond the limit waits 100 ms for acknowledgements that never come.
    int held = CountFrames(player, 2000ms, false);
    EXPECT_GE(held, 5);
    EXPECT_LE(held, 26);
    // Acknowledging more than is in flight (even far more) empties it instead of wrapping round.
    ASSERT_TRUE(player.SendAcknowledge(0xFFFFFFFFu));
    int acknowledged = CountFrames(player, 2000ms, true);
    EXPECT_GT(acknowledged, held * 2);

    // Message 15 turns flow control off: type 8 says 0, and frames go on without acknowledgements.
    ASSERT_TRUE(player.Send(VideoToggleFlow));
    auto state = player.ReceiveType(VideoFlowState);
    ASSERT_TRUE(state);
    EXPECT_EQ(state.payload, std::vector<uint8_t>{0});
    int free = CountFrames(player, 2000ms, false);
    EXPECT_GT(free, held * 2);
    EXPECT_EQ(CloudClientStreamingContext::MinInFlightLimit, 10000u);
}

TEST_F(VideoPortTest, MeasureValueGoesOnceDirectlyBeforeAFrame)
{
    StartServer();
    VideoPlayer player;
    Admit(player, SessionToken);
    ASSERT_EQ(ReceiveFrames(player, 2).size(), 2u);
    renderer.bound.load()->SetPendingMeasure(0xC0FFEE);
    std::vector<uint32_t> skipped;
    auto info = player.ReceiveType(VideoFrameInfo, 10s, &skipped);
    ASSERT_TRUE(info);
    ASSERT_EQ(info.payload.size(), 88u);
    EXPECT_EQ(GetU32(info.payload, 0), 0xC0FFEEu);
    EXPECT_EQ(GetU32(info.payload, 4), 0u);
    EXPECT_DOUBLE_EQ(GetF64(info.payload, 8), 16.5);
    EXPECT_FLOAT_EQ(GetF32(info.payload, 84), 1.0f);
    auto next = player.Receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next.type, VideoFrame);
    player.SendAcknowledge(uint32_t(next.payload.size()));
    for (int i = 0; i < 10; ++i) {
        auto message = player.Receive();
        ASSERT_TRUE(message);
        EXPECT_NE(message.type, VideoFrameInfo);
        if (message.type == VideoFrame) player.SendAcknowledge(uint32_t(message.payload.size()));
    }
}

TEST_F(VideoPortTest, BandwidthTestSendsAboutSixMegabytesAndASecondRequestStallsNothing)
{
    StartServer();
    VideoPlayer player;
    ASSERT_TRUE(player.Connect(port));
    ASSERT_TRUE(player.Send(VideoStartTest));
    auto start = player.ReceiveType(VideoTestStart);
    ASSERT_TRUE(start);
    ASSERT_TRUE(player.Send(VideoStartTest));
    std::vector<uint8_t> stamp = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(player.Send(VideoPing, stamp));
    size_t total = 0, largest = 0;
    int starts = 0, pongs = 0;
    auto began = std::chrono::steady_clock::now();
    for (;;) {
        auto message = player.Receive(30s);
        ASSERT_TRUE(message);
        if (message.type == VideoTestEnd) break;
        if (message.type == VideoTestStart) ++starts;
        if (message.type == VideoPong) ++pongs;
        if (message.type != VideoTestData) continue;
        EXPECT_FALSE(message.payload.empty());
        total += message.payload.size();
        largest = std::max(largest, message.payload.size());
    }
    auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(pongs, 1);
    EXPECT_LE(largest, 8192u);
    EXPECT_GT(total, 5'000'000u);
    EXPECT_LT(total, 6'800'000u);
    EXPECT_GT(took, 2000ms);
}

TEST_F(VideoPortTest, EchoesOnlySixteenByteDatagrams)
{
    StartServer();
    std::vector<uint8_t> sixteen(16);
    for (size_t i = 0; i < sixteen.size(); ++i) sixteen[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(EchoDatagram(port, sixteen, 30s), sixteen);
    EXPECT_TRUE(EchoDatagram(port, std::vector<uint8_t>(15, 1), 500ms).empty());
    EXPECT_TRUE(EchoDatagram(port, std::vector<uint8_t>(17, 1), 500ms).empty());
    EXPECT_EQ(EchoDatagram(port, sixteen, 30s), sixteen);
}

TEST_F(VideoPortTest, APlayerThatDoesNotReadIsDisconnectedAndTheNextOneStreams)
{
    renderer.frameBytes.store(1 << 20);
    StartServer();
    VideoPlayer stalled;
    ASSERT_TRUE(stalled.Connect(port, 4096));
    ASSERT_TRUE(stalled.Send(VideoToggleFlow));
    ASSERT_TRUE(stalled.SendToken(SessionToken));
    // No more reading: frames pile up until the connection's limit ends it.
    ASSERT_TRUE(WaitUntil([&] { return renderer.releases.load() >= 1; }, 60s));
    EXPECT_EQ(renderer.bound.load(), nullptr);
    EXPECT_GE(renderer.framesSent.load(), 60u);

    renderer.frameBytes.store(20000);
    VideoPlayer next;
    ASSERT_TRUE(next.Connect(port));
    auto state = next.Receive();
    ASSERT_TRUE(state);
    // A reused context keeps its flow-control setting.
    EXPECT_EQ(state.type, VideoFlowState);
    ASSERT_TRUE(next.SendToken(SessionToken));
    EXPECT_EQ(ReceiveFrames(next, 3).size(), 3u);
}

TEST_F(VideoPortTest, ClientStatisticsGoToTheClientLogOfTheUserId)
{
    std::filesystem::path folder = tests::ScratchDir();
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    StartServer();
    auto report = [](VideoPlayer& player) {
        std::vector<uint8_t> delay;
        PutF32(delay, 0.02f);
        PutF32(delay, 0.01f);
        PutU32(delay, 3);
        ASSERT_TRUE(player.Send(VideoDelaySample, delay));
        std::vector<uint8_t> statistics;
        for (int i = 1; i <= 6; ++i) PutF64(statistics, 2.0 * i);
        ASSERT_TRUE(player.Send(VideoStatistics, statistics));
    };

    VideoPlayer player;
    ASSERT_TRUE(player.Connect(port));
    ASSERT_TRUE(player.SendUserId("abc"));
    ASSERT_TRUE(player.ReceiveType(VideoRendererInfo));
    ASSERT_TRUE(player.SendF64(VideoBandwidth, 5'000'000.0));
    report(player);
    std::string log;
    EXPECT_TRUE(WaitUntil([&] {
        log = tests::ReadText(folder / "TevraClient abc.log");
        return log.find("\t15\r\n") != std::string::npos;
    }));
    EXPECT_EQ(log.rfind("time, ping Net, ping UDP, ping TCP, decode, fps, roundtrip, Mbps, QoS Scale, UDP loss (", 0),
              0u);
    EXPECT_NE(log.find(")    Network mbps: 5.00000\r\n"), std::string::npos) << log;
    // Half of each reported value, since the averages start at 0; quality 1 without flow-control waits.
    EXPECT_NE(log.find("\t1.00000\t2.00000\t3.00000\t4.00000\t5.00000\t6.00\t1.00\t15\r\n"), std::string::npos) << log;
    player.Close();

    // An id that is not a plain file name writes nothing.
    ASSERT_TRUE(WaitUntil([&] { return renderer.bound.load() == nullptr; }));
    VideoPlayer other;
    ASSERT_TRUE(other.Connect(port));
    ASSERT_TRUE(other.SendUserId("a/b"));
    ASSERT_TRUE(other.ReceiveType(VideoRendererInfo));
    ASSERT_TRUE(other.SendF64(VideoBandwidth, 1.0));
    report(other);
    std::vector<uint8_t> stamp(8, 1);
    ASSERT_TRUE(other.Send(VideoPing, stamp));
    ASSERT_TRUE(other.ReceiveType(VideoPong));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    other.Close();
    renderer.StopPump();
    server.Stop();
    std::filesystem::current_path(previous);
}

TEST(StreamLogsTest, RendererLogWritesAtMostOneRowASecond)
{
    std::filesystem::path folder = tests::ScratchDir();
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    tevra::FrameTimingRecord timing;
    timing.gameFrame = 1.5;
    timing.sendTime = 9.25;
    tevra::WriteRendererLog(timing, "abc");
    tevra::WriteRendererLog(timing, "abc");
    tevra::WriteRendererLog(timing, "a\\b");
    tevra::WriteRendererLog(timing, nullptr);
    std::filesystem::current_path(previous);

    std::string log = tests::ReadText(folder / "Talsby abc.log");
    size_t headerEnd = log.find('\n');
    ASSERT_NE(headerEnd, std::string::npos);
    EXPECT_EQ(log.rfind("time, game frame, compression, ping, decompression, renderer frame, gpu render, gpu encode, "
                        "cpu encode, send time (",
                        0),
              0u);
    std::string rows = log.substr(headerEnd + 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1) << log;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\t'), 9) << log;
    EXPECT_NE(rows.find("\t1.50000\t0.00000"), std::string::npos) << log;
    // Text mode: rows end in CR LF.
    EXPECT_NE(rows.find("\t9.25000\r\n"), std::string::npos) << log;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(RoundTripWindowTest, KeepsTheLowestOfTheLastSamples)
{
    tevra::RoundTripWindow window;
    EXPECT_FLOAT_EQ(window.Add(6.0f), 5.0f);  // never above the ceiling
    EXPECT_FLOAT_EQ(window.Add(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(window.Add(0.5f), 0.3f);
    EXPECT_FLOAT_EQ(window.Add(0.1f), 0.1f);
    // Once the slot of the minimum is overwritten by a larger value, the next lowest is found.
    for (uint32_t i = 4; i < tevra::RoundTripWindow::Size; ++i) window.Add(0.9f);
    EXPECT_FLOAT_EQ(window.Add(0.9f), 0.1f);   // overwrites 6.0
    EXPECT_FLOAT_EQ(window.Add(0.9f), 0.1f);   // overwrites 0.3
    EXPECT_FLOAT_EQ(window.Add(0.95f), 0.1f);  // overwrites 0.5
    EXPECT_FLOAT_EQ(window.Add(0.95f), 0.9f);  // overwrites 0.1
}

}  // namespace
