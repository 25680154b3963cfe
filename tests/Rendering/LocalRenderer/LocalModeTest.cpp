// A game in local mode: its Direct3D 11 calls go through Quorvel's proxies and the in-process session to the local
// renderer in the same process, and what it reads back must match the system's own device.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalModeTest, AGameReadsBackWhatTheSystemDeviceDrawsAndCountsItsSamples)
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "LocalGame.exe";
    options.workingDirectory = tests::ScratchDir();
    // A port of its own, so that other tests' video ports do not collide with it.
    options.properties = R"({"Cloud": {"Mode": "local", "Local": {"VideoPort": 61731}}})";
    options.timeout = std::chrono::seconds(60);
    tests::ChildResult result = tests::RunChild(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.reports, 0);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("LocalGame: pixels equal"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("LocalGame: round trip equal"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("with 4096 samples"), std::string::npos) << result.debugOutput;
}

}  // namespace
