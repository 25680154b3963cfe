// The game's session in local mode: the in-process pair, the real listener thread and a scripted local renderer in
// the probe DLL, with the in-process transport's small blocks and its credits.

#include "Networking/ClientSession/GameChild.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace tests::game;

ChildOptions LocalGame(const std::vector<std::wstring>& exports, std::map<std::string, std::string> extra)
{
    extra["Cloud.Mode"] = "\"local\"";
    return Game(0, exports, extra);
}

TEST(LocalSession, ThreeFramesRunAheadAndTheFourthWaitsForTheRenderer)
{
    ChildResult result =
        tests::RunChild(LocalGame({L"ProbeFrames"}, {{"Probe.Frames", "6"}, {"Probe.Local.Script", "\"hold\""}}));
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "game held at 3")) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "frame 6 ended"));
}

TEST(LocalSession, ACommandLargerThanTheBlockTravelsInABlockOfItsOwn)
{
    // The read-back behind them returns once the renderer has had every block before it.
    ChildResult result = tests::RunChild(
        LocalGame({L"ProbeBlockSizedCommand", L"ProbeWaitReply"}, {{"Probe.Local.Script", "\"prompt\""}}));
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "commands=2 first=264")) << result.debugOutput;  // the login and 20 bytes
    EXPECT_TRUE(Contains(result.debugOutput, "bytes=1432 commands=1 first=1400"));
    EXPECT_TRUE(Contains(result.debugOutput, "bytes=40 commands=1 first=8"));
}

// The renderer ends its session while the game waits for a credit, waits for a reply or keeps sending: the game
// wakes and ends with a report, never with a crash or a hang.
TEST(LocalSession, ARendererThatGoesWakesTheGame)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> exports;
        std::map<std::string, std::string> properties;
    } cases[] = {
        {"waiting for a credit",
         {L"ProbeFrames"},
         {{"Probe.Frames", "10"},
          {"Probe.Local.Script", "\"die-after-frames\""},
          {"Probe.Local.DieAfterFrames", "1"},
          {"Cloud.Local.MaxRenderingFrames", "0"}}},
        {"waiting for a reply", {L"ProbeWaitReply"}, {{"Probe.Local.Script", "\"die-on-map\""}}},
        {"sending",
         {L"ProbeFrames"},
         {{"Probe.Frames", "200"},
          {"Probe.Local.Script", "\"prompt-then-die\""},
          {"Probe.Local.DieAfterFrames", "20"}}},
    };
    for (const Case& c : cases) {
        ChildOptions options = LocalGame(c.exports, c.properties);
        options.timeout = std::chrono::seconds(20);
        ChildResult result = tests::RunChild(options);
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << c.name << "\n" << result.debugOutput;
        EXPECT_TRUE(Contains(result.debugOutput, "renderer ended the session")) << c.name;
        EXPECT_TRUE(Contains(result.debugOutput, "Exiting.")) << c.name;
    }
}

}  // namespace
