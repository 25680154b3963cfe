// The whole road of a Direct3D 11 frame in local mode: a game's calls through Quorvel's proxies, the command stream
// and the local renderer to Wine's device, judged by the system's own device or by the game's immediate calls.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each scenario has a video port of its own, so that the games can run beside each other and beside other tests.
tests::ChildResult RunScenario(const wchar_t* scenario, int videoPort, int maxFps = 0)
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "FrameGame.exe";
    options.arguments = {scenario};
    options.workingDirectory = tests::ScratchDir();
    options.properties = R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": )" + std::to_string(videoPort) +
                         R"(}, "Performance": {"MaxFPS": )" + std::to_string(maxFps) + "}}}";
    options.timeout = std::chrono::seconds(90);
    return tests::RunChild(options);
}

void ExpectClean(const tests::ChildResult& result, const char* line)
{
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    if (line) {
        EXPECT_NE(result.debugOutput.find(line), std::string::npos) << result.debugOutput;
    }
}

TEST(LocalFrameTest, ThreeFramesWithAPaddedTextureADynamicBufferAndAShadowMapEqualTheSystemDevice)
{
    ExpectClean(RunScenario(L"scene", 61741), "FrameGame: scene equal");
}

TEST(LocalFrameTest, TheSameSceneOnADeviceWhoseSwapChainComesFromTheFactoryEqualsTheSystemDevice)
{
    ExpectClean(RunScenario(L"factory", 61747), "FrameGame: scene equal");
}

TEST(LocalFrameTest, InstancedBlendedMultisampledQuadsOverGeneratedLevelsEqualTheSystemDevice)
{
    ExpectClean(RunScenario(L"features", 61748), "FrameGame: features equal");
}

TEST(LocalFrameTest, TheSceneDrawnIntoRebuiltBackBuffersEqualsTheSystemDevice)
{
    ExpectClean(RunScenario(L"rebuilt", 61749), "FrameGame: scene equal");
}

TEST(LocalFrameTest, StagingTexturesLevelsVolumesAndGpuWrittenBuffersSurviveWriteCopyAndRead)
{
    tests::ChildResult result = RunScenario(L"roundtrip", 61742);
    ExpectClean(result, "FrameGame: round trips equal");
    EXPECT_NE(result.debugOutput.find("100 x 100 maps with 512 and 51200"), std::string::npos) << result.debugOutput;
}

TEST(LocalFrameTest, TexturesOfEveryShapeHoldTheirInitialDataAndUpdatesAsOnTheSystemDevice)
{
    ExpectClean(RunScenario(L"contents", 61746), "FrameGame: contents equal");
}

TEST(LocalFrameTest, ListsRecordedOnAnotherThreadFromReleasedObjectsDrawLikeTheImmediateCalls)
{
    ExpectClean(RunScenario(L"deferred", 61743), "FrameGame: lists equal");
}

TEST(LocalFrameTest, AnOcclusionQueryIsPendingAndThenCountsTheQuadsSamplesEachTimeItIsUsed)
{
    tests::ChildResult result = RunScenario(L"queries", 61744);
    ExpectClean(result, "with 4096 samples");
    EXPECT_NE(result.debugOutput.find("with 1024 samples"), std::string::npos) << result.debugOutput;
}

TEST(LocalFrameTest, PresentsArePacedAtTheConfiguredRateAndTestPresentsReturnAtOnce)
{
    tests::ChildResult result = RunScenario(L"pacing", 61745, 30);
    ExpectClean(result, nullptr);
    double presents = 0, tests = 0;
    size_t at = result.debugOutput.find("FrameGame: 90 presents took");
    ASSERT_NE(at, std::string::npos) << result.debugOutput;
    ASSERT_EQ(std::sscanf(result.debugOutput.c_str() + at, "FrameGame: 90 presents took %lf ms, 90 tests %lf ms",
                          &presents, &tests),
              2);
    // 33 ms a frame: the pacing timer never runs early by much, and a loaded machine may only make it later.
    EXPECT_GT(presents, 2700) << result.debugOutput;
    EXPECT_LT(presents, 8000) << result.debugOutput;
    EXPECT_LT(tests, 300) << result.debugOutput;
}

}  // namespace
