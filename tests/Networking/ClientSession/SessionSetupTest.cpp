// Making the game's session: connecting with retries and the address settings, the transport choice, and the
// command recording that the session keeps of everything it sends.

#include "Networking/ClientSession/GameChild.h"
#include "Networking/Session/MessageBoxCloser.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using namespace tests::game;
using namespace std::chrono_literals;

TEST(SessionSetup, AnUnreachableServerIsTriedThenTheGameEnds)
{
    ChildOptions options = Game(peers::FreeLoopbackPort(), {L"ProbeAdapterName"},
                                {{"Cloud.Session.MaxRetry", "2"}, {"Cloud.Session.RetryIntervalMs", "200"}});
    ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
    EXPECT_TRUE(Contains(result.debugOutput, "Cannot connect to server. Exiting.")) << result.debugOutput;
    // Three attempts 200 ms apart, then the 5 s pause.
    EXPECT_GT(result.elapsed.count(), 5300);
    EXPECT_FALSE(result.timedOut);
}

// A renderer that starts listening only once the game has begun to try: it accepts on port and sends the handshake.
void LateRenderer(uint16_t port, std::chrono::milliseconds delay)
{
    std::this_thread::sleep_for(delay);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    listen(listener, 1);
    WSAPOLLFD poll{listener, POLLRDNORM, 0};
    ASSERT_EQ(WSAPoll(&poll, 1, 20000), 1);
    SOCKET game = accept(listener, nullptr, nullptr);
    Bytes message = peers::EncodeSessionMessage(peers::HandshakeBlock({}));
    Bytes frame;
    peers::AppendU32(frame, uint32_t(message.size()));
    peers::AppendU32(frame, peers::KindMessage);
    frame.insert(frame.end(), message.begin(), message.end());
    send(game, reinterpret_cast<const char*>(frame.data()), int(frame.size()), 0);
    char scratch[4096];
    while (recv(game, scratch, sizeof(scratch), 0) > 0) {}
    closesocket(game);
    closesocket(listener);
}

TEST(SessionSetup, AServerThatAppearsBetweenAttemptsIsReached)
{
    peers::StartWinsock();
    uint16_t port = peers::FreeLoopbackPort();
    ChildOptions options =
        Game(port, {L"ProbeAdapterName"}, {{"Cloud.Session.MaxRetry", "10"}, {"Cloud.Session.RetryIntervalMs", "200"}});
    auto game = Start(options);
    std::thread renderer(LateRenderer, port, 700ms);
    ChildResult result = game.get();
    renderer.join();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "adapter TCP"));
}

TEST(SessionSetup, TheServerAddressAndTheTransportFollowTheirSettings)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> properties;
        std::map<std::wstring, std::wstring> environment;
    } cases[] = {
        {"the mode in any case", {{"Cloud.Mode", "\"Cloud\""}}, {}},
        {"CloudserverIP wins over the property",
         {{"Cloud.Network.ServerIP", "\"127.0.0.2\""}},
         {{L"CloudserverIP", L"127.0.0.1"}}},
        {"an empty CloudserverIP leaves the property",
         {{"Cloud.Network.ServerIP", "\"127.0.0.1\""}},
         {{L"CloudserverIP", L""}}},
        {"NetworkDirect without a provider falls back to TCP", {{"Cloud.Session.UseNetworkDirect", "true"}}, {}},
    };
    for (const Case& c : cases) {
        ScriptedRenderer renderer;
        ChildOptions options = Game(renderer.Port(), {L"ProbeAdapterName"}, c.properties);
        options.environment = c.environment;
        auto game = Start(options);
        ASSERT_TRUE(renderer.Accept()) << c.name;
        renderer.SendHandshake();
        ChildResult result = game.get();
        EXPECT_EQ(result.exitCode, 0u) << c.name << "\n" << result.debugOutput;
        EXPECT_TRUE(Contains(result.debugOutput, "adapter TCP")) << c.name;
    }
}

// Modes other than cloud and local make no session; local mode with playback only would wait for ever.
TEST(SessionSetup, AModeWithoutASessionEndsTheGame)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> properties;
        int reports;
        const char* output;
    } cases[] = {
        {"an unknown mode", {{"Cloud.Mode", "\"Remote\""}}, 1, "Unknown mode 'remote'"},
        {"local mode with playback only",
         {{"Cloud.Mode", "\"LOCAL\""}, {"Cloud.Session.PlaybackOnly", "true"}},
         0,
         "Session closed. Exiting."},
    };
    for (const Case& c : cases) {
        ChildResult result = tests::RunChild(Game(peers::FreeLoopbackPort(), {L"ProbeAdapterName"}, c.properties));
        EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(result.reports, c.reports) << c.name;
        EXPECT_TRUE(Contains(result.debugOutput, c.output)) << c.name << "\n" << result.debugOutput;
        EXPECT_TRUE(Contains(result.debugOutput, "Session closed. Exiting.")) << c.name;
    }
}

// Runs a game that records into path and sends a few frames and the 9 MiB block; returns what the renderer got.
std::vector<peers::Frame> RecordedGame(const std::filesystem::path& path, std::map<std::string, std::string> extra,
                                       const std::map<std::wstring, std::wstring>& environment = {})
{
    ScriptedRenderer renderer;
    extra["Cloud.CommandRecording.Filename"] = "\"" + path.generic_string() + "\"";
    ChildOptions options =
        Game(renderer.Port(), {L"ProbeLayoutFrame", L"ProbeLargeData", L"ProbeLayoutFrame", L"ProbeAwaitRenderer"},
             extra, path.parent_path());
    options.environment = environment;
    auto game = Start(options);
    EXPECT_TRUE(renderer.Accept());
    renderer.SendHandshake();
    EXPECT_TRUE(renderer.WaitForMessages(5));
    Release(renderer);
    ChildResult result = game.get();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    return renderer.Messages();
}

// The recording holds what the renderer received, apart from the time after compression, which it carries as 0.
void ExpectRecorded(const std::vector<peers::RecordingEntry>& records, const std::vector<peers::Frame>& messages)
{
    ASSERT_LE(records.size(), messages.size());
    for (size_t i = 0; i < records.size(); ++i) {
        Bytes sent = messages[i].payload;
        EXPECT_EQ(records[i].frameEnd, messages[i].kind == peers::KindFrameEnd) << i;
        ASSERT_EQ(records[i].message.size(), sent.size()) << i;
        EXPECT_EQ(peers::GetU64(records[i].message, 16), 0u) << i;
        std::memset(sent.data() + 16, 0, 8);
        EXPECT_TRUE(records[i].message == sent) << i;
    }
}

TEST(CommandRecording, TheFileHoldsEveryMessageSent)
{
    std::filesystem::path path = tests::ScratchDir() / "stream.rec";
    std::vector<peers::Frame> messages = RecordedGame(path, {});
    ASSERT_EQ(messages.size(), 5u);
    auto records = peers::ParseRecording(peers::ReadFileBytes(path.string()));
    ASSERT_TRUE(records.valid);
    EXPECT_EQ(records.entries.size(), 5u);
    ExpectRecorded(records.entries, messages);
}

TEST(CommandRecording, ASizeLimitEndsTheRecordingAfterTheRecordThatPassesIt)
{
    std::filesystem::path path = tests::ScratchDir() / "limited.rec";
    tests::MessageBoxCloser closer(L"Cloud Command Recording", L"TestHost.exe");
    std::vector<peers::Frame> messages = RecordedGame(path, {{"Cloud.CommandRecording.FileMaxSizeMB", "1"}});
    EXPECT_EQ(closer.closed.load(), 1);
    EXPECT_EQ(messages.size(), 5u);  // the stream went on after the box
    Bytes file = peers::ReadFileBytes(path.string());
    auto records = peers::ParseRecording(file);
    ASSERT_TRUE(records.valid);
    // The 9 MiB message crossed 1 MiB: it is the last, and whole.
    ASSERT_EQ(records.entries.size(), 3u);
    EXPECT_GT(file.size(), 1u << 20);
    EXPECT_LT(file.size() - records.entries.back().message.size(), 1u << 20);
    ExpectRecorded(records.entries, messages);
}

TEST(CommandRecording, AnExistingFileOrAnEmptyVariableRecordsNothing)
{
    std::filesystem::path dir = tests::ScratchDir();
    std::filesystem::path existing = dir / "existing.rec";
    tests::WriteText(existing, "keep");
    EXPECT_EQ(RecordedGame(existing, {}).size(), 5u);
    EXPECT_EQ(tests::ReadText(existing), "keep");

    std::filesystem::path named = dir / "named.rec";
    EXPECT_EQ(RecordedGame(named, {}, {{L"CloudCommandRecording", L""}}).size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(named));
}

}  // namespace
