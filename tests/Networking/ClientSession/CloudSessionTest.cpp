// The game's session to a remote renderer, in a real child process (a probe DLL built from the library's objects)
// against a scripted renderer on loopback that reads and writes the wire formats with code of its own.

#include "Common/Utility/Crc32cHash.h"
#include "Networking/ClientSession/GameChild.h"
#include "Peers/LauncherPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <iterator>
#include <map>
#include <regex>
#include <string>

namespace {

using namespace tests::game;
using namespace std::chrono_literals;

TEST(CloudSession, TheFirstFrameArrivesByteForByte)
{
    ScriptedRenderer renderer;
    auto game = Start(Game(renderer.Port(), {L"ProbeLayoutFrame", L"ProbeAwaitRenderer"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    ASSERT_TRUE(Release(renderer));
    ChildResult result = game.get();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;

    auto frames = renderer.Messages();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, peers::KindFrameEnd);
    auto message = peers::DecodeSessionMessage(frames[0].payload);
    ASSERT_TRUE(message.valid);
    EXPECT_EQ(message.uncompressedSize, message.body.size());
    auto block = peers::ParseBlock(message.body);
    ASSERT_TRUE(block.valid);
    EXPECT_EQ(block.firstCommand[5], 0u);
    EXPECT_EQ(block.firstCommand[0], 264u);
    EXPECT_EQ(block.firstCommand[1], 264u + 36);
    EXPECT_EQ(block.firstCommand[7], 0xFFFFFFFFu);
    ASSERT_EQ(block.commands.size(), 4u);
    const peers::Command& login = block.commands[0];
    EXPECT_EQ(login.fid, 70u);
    EXPECT_EQ(login.size, 264u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(login.bytes.data()) + 8), "abc");
    EXPECT_EQ(block.commands[1].nextDistance, (36u + 40));
    EXPECT_EQ(block.commands[1].nextDistance / 4, (block.commands[1].size + 40) / 4);
    EXPECT_EQ(block.commands[3].nextDistance, 0u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(block.commands[i].last, i == 3) << i;
    EXPECT_EQ(message.body.size(), 32u + 264 + 36 + 40 + 36);
}

// The login carries user ids of 3 to 255 characters whole, other lengths as zeros, and an empty one not at all; a
// change of the user id sends it again.
TEST(CloudSession, TheLoginFollowsTheUserId)
{
    struct Case {
        std::string userId;
        bool login;
        std::string sent;
    } cases[] = {
        {"abc", true, "abc"},
        {"ab", true, ""},
        {std::string(255, 'u'), true, std::string(255, 'u')},
        {std::string(256, 'u'), true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        ScriptedRenderer renderer;
        auto game = Start(Game(renderer.Port(), {L"ProbeLayoutFrame", L"ProbeAwaitRenderer"},
                               {{"Cloud.Session.UserId", "\"" + c.userId + "\""}}));
        ASSERT_TRUE(renderer.Accept());
        ASSERT_TRUE(renderer.SendHandshake());
        ASSERT_TRUE(renderer.WaitForMessages(1));
        ASSERT_TRUE(Release(renderer));
        EXPECT_EQ(game.get().exitCode, 0u);
        auto blocks = Blocks(renderer);
        ASSERT_EQ(blocks.size(), 1u);
        const peers::Command& first = blocks[0].commands[0];
        EXPECT_EQ(first.fid == 70, c.login) << c.userId.size();
        if (!c.login) continue;
        EXPECT_EQ(first.size, 264u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.bytes.data()) + 8), c.sent) << c.userId.size();
        if (c.sent.empty()) {
            EXPECT_EQ(std::count(first.bytes.begin() + 8, first.bytes.end(), 0), 256);
        }
    }

    ScriptedRenderer renderer;
    auto game = Start(Game(renderer.Port(), {L"ProbeUserIdChanged", L"ProbeAwaitRenderer"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    ASSERT_TRUE(Release(renderer));
    EXPECT_EQ(game.get().exitCode, 0u);
    auto blocks = Blocks(renderer);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].commands.size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blocks[0].commands[1].bytes.data()) + 8), "changed");
}

// The launcher's change of the user id reaches the session through the launcher client's observers.
TEST(CloudSession, TheLauncherChangingTheUserIdSendsANewLogin)
{
    ScriptedRenderer renderer;
    tests::LauncherPeer launcher;
    auto game = Start(Game(renderer.Port(), {L"ProbeLayoutFrame", L"ProbeFlushUntilReplied"},
                           {{"Cloud.Network.LauncherIP", "\"127.0.0.1\""},
                            {"Cloud.Network.LauncherPort", std::to_string(launcher.Port())},
                            {"Cloud.Session.LauncherTimeoutSec", "0"}}));
    ASSERT_TRUE(launcher.Accept(std::chrono::seconds(20)));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    ASSERT_TRUE(launcher.SendByteByByte(
        tests::LauncherPeer::Frame(R"({"method":"PropertyChanged","params":["Cloud.Session.UserId","xyz"]})")));
    auto logins = [&] {
        std::vector<std::string> ids;
        for (const peers::Block& block : Blocks(renderer)) {
            for (const peers::Command& command : block.commands) {
                if (command.fid == 70) ids.emplace_back(reinterpret_cast<const char*>(command.bytes.data()) + 8);
            }
        }
        return ids;
    };
    EXPECT_TRUE(peers::WaitUntil([&] { return logins().size() == 2; }, std::chrono::seconds(20)));
    ASSERT_TRUE(Release(renderer));
    EXPECT_EQ(game.get().exitCode, 0u);
    EXPECT_EQ(logins(), (std::vector<std::string>{"abc", "xyz"}));
}

// Two credits: two frame ends return, the third has sent its data and waits; each ping releases exactly one.
TEST(CloudSession, FrameEndsWaitForTheRenderersCredits)
{
    ScriptedRenderer renderer;
    auto game = Start(Game(renderer.Port(), {L"ProbeFrames"}, {{"Probe.Frames", "5"}}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(3));
    EXPECT_FALSE(renderer.WaitForMessages(4, 500ms));
    ASSERT_TRUE(renderer.SendPing(0x0102030405060708));
    ASSERT_TRUE(renderer.WaitForMessages(4));
    EXPECT_FALSE(renderer.WaitForMessages(5, 500ms));
    ASSERT_TRUE(renderer.WaitForPongs(1));
    Bytes echoed = renderer.Pongs()[0].payload;
    ASSERT_EQ(echoed.size(), 8u);
    EXPECT_EQ(peers::ReadU64(echoed, 0), 0x0102030405060708u);
    renderer.SetPromptPings(true);
    renderer.SendPing();
    ChildResult result = game.get();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(renderer.Messages().size(), 5u);
    EXPECT_TRUE(Contains(result.debugOutput, "frame 5 ended"));
}

TEST(CloudSession, FramePacingHoldsThirtyFramesASecond)
{
    ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    auto game =
        Start(Game(renderer.Port(), {L"ProbeFrames"}, {{"Probe.Frames", "90"}, {"Cloud.Performance.MaxFPS", "30"}}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ChildResult result = game.get();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.debugOutput, match, std::regex(R"(frames took (\d+) ms)")));
    int ms = std::stoi(match[1]);
    EXPECT_GT(ms, 2700);
    EXPECT_LT(ms, 4500);
}

TEST(CloudSession, ASurplusPingDoesNotHoldUpAReply)
{
    ScriptedRenderer renderer;
    auto game = Start(Game(renderer.Port(), {L"ProbeWaitReply"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    ASSERT_TRUE(renderer.SendPing());  // both credits are still free
    ASSERT_TRUE(renderer.SendBody(peers::BuildBlock({{68, 3, peers::ReplyRecord(0, 9, 0, 0, 4, 4, {42, 0, 0, 0})}})));
    ChildResult result = game.get();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "reply key=0 handle=9 payload=4 data=4 first=42"));
}

TEST(CloudSession, EveryEnvelopeOfAReplyBlockIsDelivered)
{
    ScriptedRenderer renderer;
    auto game = Start(Game(renderer.Port(), {L"ProbeWaitReply", L"ProbePollReplies"}, {{"Probe.Replies", "3"}}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    std::vector<peers::CommandSpec> replies;
    for (uint32_t i = 1; i <= 3; ++i)
        replies.push_back({68, 3, peers::ReplyRecord(i, 20 + i, 0, 0, 0, 8, Bytes(i * 4, uint8_t(i)))});
    ASSERT_TRUE(renderer.SendBody(peers::BuildBlock(replies)));
    ChildResult result = game.get();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "reply key=1 handle=21 payload=4 data=8"));
    EXPECT_TRUE(Contains(result.debugOutput, "reply key=3 handle=23 payload=12 data=8"));
    EXPECT_TRUE(Contains(result.debugOutput, "poll got=0 replies=3"));
}

TEST(CloudSession, LargeCommandsArriveWholeAndInOrder)
{
    ScriptedRenderer renderer;
    auto game = Start(Game(renderer.Port(), {L"ProbeLargeData", L"ProbeAwaitRenderer"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(3));
    ASSERT_TRUE(Release(renderer));
    ChildResult result = game.get();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    auto blocks = Blocks(renderer);
    ASSERT_EQ(blocks.size(), 3u);
    ASSERT_EQ(blocks[0].commands.size(), 2u);  // the login and the 20-byte command
    EXPECT_EQ(blocks[0].commands[1].size, 20u);
    ASSERT_EQ(blocks[1].commands.size(), 1u);
    const Bytes& large = blocks[1].commands[0].bytes;
    ASSERT_EQ(large.size(), 9u << 20);
    uint32_t state = 2463534242u;
    bool intact = true;
    for (size_t at = 8; at < large.size() && intact; at += 4) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        intact = peers::GetU32(large, at) == state;
    }
    EXPECT_TRUE(intact);
    ASSERT_EQ(blocks[2].commands.size(), 1u);
    EXPECT_EQ(peers::GetU32(blocks[2].commands[0].bytes, 8), 0xB0B0B0B0u);
}

TEST(CloudSession, FourWritersLoseAndInterleaveNothing)
{
    ScriptedRenderer renderer;
    // A delay of 1 ms makes the writers flush blocks of their own all the time.
    auto game = Start(Game(renderer.Port(), {L"ProbeFourWriters", L"ProbeAwaitRenderer"},
                           {{"Cloud.Performance.MaxCommandDelayMs", "1"}}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    // The writers' last block ends with a flush of its own; the renderer waits until the stream is quiet.
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            size_t draws = 0;
            for (const peers::Block& block : Blocks(renderer)) {
                for (const peers::Command& command : block.commands) draws += command.fid == 34;
            }
            return draws == 4000;
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(Release(renderer));
    ChildResult result = game.get();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    uint32_t next[4] = {};
    size_t draws = 0;
    for (const peers::Block& block : Blocks(renderer)) {
        for (const peers::Command& command : block.commands) {
            if (command.fid != 34) continue;
            ++draws;
            uint32_t word = peers::GetU32(command.bytes, 8);
            uint32_t writer = word >> 24, sequence = word & 0xFFFFFF;
            ASSERT_LT(writer, 4u);
            EXPECT_EQ(sequence, next[writer]) << writer;
            next[writer] = sequence + 1;
            EXPECT_EQ(command.size, 12 + 4 * (sequence % 16));
            for (size_t at = 8; at < command.size; at += 4) ASSERT_EQ(peers::GetU32(command.bytes, at), word);
        }
    }
    EXPECT_EQ(draws, 4000u);
}

TEST(CloudSession, AnAnnouncedPayloadNeedNotTravel)
{
    std::vector<uint8_t> payload(524288);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + (i >> 11));
    uint64_t hash = tevra::Crc32cHash64(payload.data(), payload.size());
    for (bool ignore : {false, true}) {
        ScriptedRenderer renderer;
        auto game = Start(Game(renderer.Port(), {L"ProbeMustSend"},
                               {{"Cloud.CommandRecording.IgnoreServerCache", ignore ? "true" : "false"}}));
        ASSERT_TRUE(renderer.Accept());
        ASSERT_TRUE(renderer.SendHandshake({1, hash, 3}));
        ChildResult result = game.get();
        ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
        char expected[128];
        std::snprintf(expected, sizeof(expected), "large must=%d hash=%016llx small must=1 hash=0000000000000000",
                      ignore ? 1 : 0, (unsigned long long)hash);
        EXPECT_TRUE(Contains(result.debugOutput, expected)) << result.debugOutput;
    }
}

}  // namespace

namespace {

// A renderer that breaks the stream's rules, or dies, while the game waits for its handshake or for a reply.
TEST(CloudSession, AHostileOrDyingRendererEndsTheGameCleanly)
{
    Bytes handshake = peers::HandshakeBlock({5});
    Bytes corrupt = peers::EncodeSessionMessage(handshake);
    corrupt.resize(24);
    corrupt.insert(corrupt.end(), {0x1F, 'x', 0xFF, 0xFF, 0x00});
    Bytes hugeCount;
    peers::AppendU32(hugeCount, 0x20000000);
    Bytes sizeZero = peers::BuildBlock({{68, 3, peers::ReplyRecord(0, 1, 0, 0, 0, 0, {})}});
    peers::PutU32(sizeZero, 32, peers::GetU32(sizeZero, 32) & 0x3F);
    Bytes shortEnvelope = peers::BuildBlock({{68, 3, Bytes(8)}});
    Bytes noLast = peers::BuildBlock({{68, 3, peers::ReplyRecord(0, 1, 0, 0, 0, 0, {})}});
    peers::PutU32(noLast, 32, peers::GetU32(noLast, 32) & ~2u);

    struct Case {
        const char* name;
        bool afterHandshake;
        std::function<void(ScriptedRenderer&)> act;
    } cases[] = {
        {"an 8-byte message", false, [](ScriptedRenderer& r) { r.SendFrame(peers::KindMessage, Bytes(8, 1)); }},
        {"uncompressed size 0", false,
         [&](ScriptedRenderer& r) { r.SendFrame(peers::KindMessage, peers::EncodeSessionMessage(handshake, 0)); }},
        {"uncompressed size 0xFFFFFFFF", false,
         [&](ScriptedRenderer& r) {
             r.SendFrame(peers::KindMessage, peers::EncodeSessionMessage(handshake, 0xFFFFFFFF));
         }},
        {"corrupt LZ4", false, [&](ScriptedRenderer& r) { r.SendFrame(peers::KindMessage, corrupt); }},
        {"handshake count 0x20000000", false,
         [&](ScriptedRenderer& r) { r.SendBody(peers::BuildBlock({{28, 6, hugeCount}})); }},
        {"a frame of size 0xFFFFFFFF", false,
         [](ScriptedRenderer& r) { r.SendBytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}); }},
        {"an envelope of size 0", true, [&](ScriptedRenderer& r) { r.SendBody(sizeZero); }},
        {"an envelope shorter than its fields", true, [&](ScriptedRenderer& r) { r.SendBody(shortEnvelope); }},
        {"no last bit", true, [&](ScriptedRenderer& r) { r.SendBody(noLast); }},
        {"a close while a read-back waits", true, [](ScriptedRenderer& r) { r.Close(); }},
    };
    for (const Case& c : cases) {
        ScriptedRenderer renderer;
        ChildOptions options = Game(renderer.Port(), {L"ProbeWaitReply"});
        options.timeout = std::chrono::seconds(60);
        auto game = Start(options);
        ASSERT_TRUE(renderer.Accept()) << c.name;
        if (c.afterHandshake) {
            renderer.SendHandshake();
            ASSERT_TRUE(renderer.WaitForMessages(1)) << c.name;
        }
        c.act(renderer);
        ChildResult result = game.get();
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(result.reports, 0) << c.name;
        EXPECT_TRUE(Contains(result.debugOutput, "Session closed. Exiting.")) << c.name << "\n" << result.debugOutput;
        EXPECT_FALSE(Contains(result.debugOutput, "reply key")) << c.name;
    }
}

}  // namespace

namespace {

// A renderer that takes the session and then says nothing, before its handshake, while a read-back waits for its
// reply or while the third frame waits for a send credit (it never pings): the game ends with the session's report
// once the bound (30 s) has passed, instead of waiting for ever.
TEST(CloudSession, ASilentRendererEndsTheGameOnceTheBoundHasPassed)
{
    struct Case {
        const char* name;
        bool handshake;
        std::wstring probe;
        const char* reached;  // printed before the wait, or null
        const char* wait;     // as the log names it
    };
    const Case cases[] = {
        {"no handshake", false, L"ProbeWaitReply", nullptr, "its handshake"},
        {"no reply to a read-back", true, L"ProbeWaitReply", "waiting for replies", "a reply"},
        {"no ping for the third frame", true, L"ProbeFrames", "frame 2 ended", "a send credit"},
    };
    constexpr size_t count = std::size(cases);
    ScriptedRenderer renderers[count];
    std::future<ChildResult> games[count];
    const std::filesystem::path scratch = tests::ScratchDir();
    for (size_t i = 0; i < count; ++i) {
        const std::filesystem::path folder = scratch / ("case" + std::to_string(i));
        std::filesystem::create_directories(folder);
        ChildOptions options = Game(renderers[i].Port(), {cases[i].probe}, {{"Probe.Frames", "5"}}, folder);
        options.timeout = std::chrono::seconds(100);
        games[i] = Start(options);
    }
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(renderers[i].Accept()) << cases[i].name;
        if (cases[i].handshake) {
            ASSERT_TRUE(renderers[i].SendHandshake());
        }
    }
    for (size_t i = 0; i < count; ++i) {
        ChildResult result = games[i].get();
        EXPECT_FALSE(result.timedOut) << cases[i].name;
        EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << cases[i].name;
        const std::string logged =
            std::string("The renderer did not answer for 30 s while the game waited for ") + cases[i].wait;
        EXPECT_TRUE(Contains(result.debugOutput, logged)) << cases[i].name << "\n" << result.debugOutput;
        EXPECT_TRUE(Contains(result.debugOutput, "Session closed. Exiting.")) << cases[i].name;
        if (cases[i].reached) {
            EXPECT_TRUE(Contains(result.debugOutput, cases[i].reached)) << cases[i].name;
        } else {
            EXPECT_FALSE(Contains(result.debugOutput, "waiting for replies")) << cases[i].name;
        }
        EXPECT_FALSE(Contains(result.debugOutput, "frame 3 ended")) << cases[i].name;
        std::printf("%s: the game ended after %.1f s\n", cases[i].name, double(result.elapsed.count()) / 1000);
    }
}

}  // namespace
