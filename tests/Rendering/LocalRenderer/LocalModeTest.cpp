// A game in local mode: its Direct3D 11 calls go through Quorvel's proxies and the in-process session to the local
// renderer in the same process. What it reads back must match the system's own device, and a player on the video
// port receives its frames as JPEG.

#include "Peers/Pictures.h"
#include "Peers/VideoPlayer.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

tests::ChildOptions LocalGame(const std::string& properties)
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "LocalGame.exe";
    options.workingDirectory = tests::ScratchDir();
    options.properties = properties;
    options.timeout = std::chrono::seconds(90);
    return options;
}

TEST(LocalModeTest, AGameReadsBackWhatTheSystemDeviceDrawsAlsoThroughCommandLists)
{
    // A port of its own, so that other tests' video ports do not collide with it.
    tests::ChildResult result =
        tests::RunChild(LocalGame(R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": 61731}}})"));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.reports, 0);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("LocalGame: command list: 0 of"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("LocalGame: pixels equal"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("LocalGame: round trip equal"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("with 4096 samples"), std::string::npos) << result.debugOutput;
}

// The message, or an empty one (and a failure) when none came.
peers::VideoMessage Expect(std::optional<peers::VideoMessage> message)
{
    if (message) return std::move(*message);
    ADD_FAILURE() << "no message";
    return {};
}

TEST(LocalModeTest, APlayerWithTheSessionTokenReceivesTheGamesFrames)
{
    const std::string token(64, 'q');
    constexpr uint16_t port = 61733;
    tests::ChildOptions options = LocalGame(R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": 61733},
        "Session": {"Token": ")" + token + R"(", "TokenTimeoutSec": 0}}})");
    // The renderer information names the GPU that the command line gives.
    options.arguments = {L"stream", L"-gpu:3"};
    std::filesystem::path stop = options.workingDirectory / "stop";
    tests::ChildResult result;
    std::thread game([&] { result = tests::RunChild(options); });

    peers::VideoPlayer player;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; !player.Connected();) {
        if (std::chrono::steady_clock::now() > deadline) break;
        if (!player.Connect(port)) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(player.Connected());
    EXPECT_EQ(Expect(player.Receive()).type, peers::VideoFlowState);
    ASSERT_TRUE(player.SendToken(token));
    peers::VideoMessage info = Expect(player.ReceiveType(peers::VideoRendererInfo));
    ASSERT_EQ(info.payload.size(), 8u);
    uint32_t gpu = 0;
    std::memcpy(&gpu, info.payload.data() + 4, sizeof(gpu));
    EXPECT_EQ(gpu, 3u);
    peers::VideoMessage frame = Expect(player.ReceiveType(peers::VideoFrame, 30s));
    peers::Picture image;
    ASSERT_TRUE(peers::DecodeJpeg(frame.payload, image));
    EXPECT_EQ(image.width, 256u);
    EXPECT_EQ(image.height, 256u);
    EXPECT_EQ(image.lumaH, 2);
    EXPECT_EQ(image.lumaV, 2);
    // The game's BGRA back buffer reaches the player in its own colours.
    const uint8_t* centre = image.At(128, 128);
    EXPECT_NEAR(centre[0], 255, 8);
    EXPECT_NEAR(centre[1], 128, 8);
    EXPECT_NEAR(centre[2], 0, 8);

    player.Close();
    std::FILE* file = _wfopen(stop.c_str(), L"wb");
    if (file) std::fclose(file);
    game.join();
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
}

// A video port that another program holds is reported, and the game goes on rendering without it.
TEST(LocalModeTest, ATakenVideoPortIsReportedAndTheGameRendersOn)
{
    constexpr uint16_t port = 61737;
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET holder = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(holder, INVALID_SOCKET);
    DWORD dualStack = 0;
    setsockopt(holder, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&dualStack), sizeof(dualStack));
    sockaddr_in6 address = {};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    tests::ChildResult result =
        tests::RunChild(LocalGame(R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": 61737}}})"));
    closesocket(holder);
    WSACleanup();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.reports, 1) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("Streaming server failed to listen on 61737"), std::string::npos)
        << result.debugOutput;
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("LocalGame: pixels equal"), std::string::npos) << result.debugOutput;
}

// A login that the renderer refuses ends the replay; the game, which keeps presenting, is woken from its credit
// wait and ends itself instead of hanging.
TEST(LocalModeTest, AUserIdOfTwoCharactersEndsTheGame)
{
    tests::ChildOptions options =
        LocalGame(R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": 61735}, "Session": {"UserId": "ab"}}})");
    options.arguments = {L"stream"};
    options.timeout = std::chrono::seconds(30);
    tests::ChildResult result = tests::RunChild(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
}

}  // namespace
