// The whole road of a Direct3D 11 frame in local mode: a game's calls through Quorvel's proxies, the command stream
// and the local renderer to Wine's device, judged by the system's own device or by the game's immediate calls.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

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

void ExpectClean(const tests::ChildResult& result)
{
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
}

// A scenario of the game and the lines that it prints only when all it compared was equal.
struct Scenario {
    const char* name;
    const wchar_t* argument;
    int videoPort;
    std::vector<std::string> lines;
};

const Scenario Scenarios[] = {
    // Three frames with a padded texture, streamed vertices, a shadow map and a compute pass.
    {"SceneEqualsTheSystemDevice", L"scene", 61741, {"FrameGame: scene equal"}},
    {"SceneOnASwapChainFromTheFactoryEqualsTheSystemDevice", L"factory", 61747, {"FrameGame: scene equal"}},
    {"SceneInRebuiltBackBuffersEqualsTheSystemDevice", L"rebuilt", 61749, {"FrameGame: scene equal"}},
    {"InstancedBlendedMultisampledQuadsOverGeneratedLevelsEqualTheSystemDevice",
     L"features",
     61748,
     {"FrameGame: features equal"}},
    {"TexturesOfEveryShapeHoldTheirInitialDataAndUpdatesAsOnTheSystemDevice",
     L"contents",
     61746,
     {"FrameGame: contents equal"}},
    {"StagingTexturesLevelsVolumesAndGpuWrittenBuffersSurviveWriteCopyAndRead",
     L"roundtrip",
     61742,
     {"100 x 100 maps with 512 and 51200", "FrameGame: round trips equal"}},
    {"ListsRecordedOnAnotherThreadFromReleasedObjectsDrawLikeTheImmediateCalls",
     L"deferred",
     61743,
     {"FrameGame: lists equal"}},
    {"AnOcclusionQueryIsPendingAndThenCountsTheQuadsSamplesEachTimeItIsUsed",
     L"queries",
     61744,
     {"with 4096 samples", "with 1024 samples"}},
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class LocalFrameScenario : public testing::TestWithParam<Scenario> {};

TEST_P(LocalFrameScenario, AgreesThroughTheWholeRoad)
{
    tests::ChildResult result = RunScenario(GetParam().argument, GetParam().videoPort);
    ExpectClean(result);
    for (const std::string& line : GetParam().lines) {
        EXPECT_NE(result.debugOutput.find(line), std::string::npos) << line << "\n" << result.debugOutput;
    }
}

INSTANTIATE_TEST_SUITE_P(LocalFrameTest, LocalFrameScenario, testing::ValuesIn(Scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(LocalFrameTest, PresentsArePacedAtTheConfiguredRateAndTestPresentsReturnAtOnce)
{
    tests::ChildResult result = RunScenario(L"pacing", 61745, 30);
    ExpectClean(result);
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
