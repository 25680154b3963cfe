// The emulation in a real game process, reached through the library's exports with a forwarding d3d11.dll beside
// the game that copies each presented frame. A report ends a game, so legal calls are checked for making none.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

namespace {

using tests::BinDir;

tests::ChildResult RunGame(std::vector<std::wstring> arguments)
{
    // The game's own folder comes first for d3d11 only.
    tests::PreferNativeLibraries(L"D3D9TestGame.exe", L"d3d11");
    tests::ChildOptions options;
    options.program = BinDir() / "d3d9-game" / "D3D9TestGame.exe";
    options.workingDirectory = tests::ScratchDir();
    arguments.insert(arguments.begin(), (BinDir() / "Quorvel.dll").wstring());
    options.arguments = arguments;
    options.properties = R"({"Cloud":{"Mode":"local"}})";
    options.timeout = std::chrono::milliseconds(60000);
    return tests::RunChild(options);
}

TEST(D3D9ThroughLibrary, TheFirstPictureIsPresented)
{
    for (const wchar_t* variant : {L"", L"ex"}) {
        std::vector<std::wstring> arguments = {L"first-picture"};
        if (*variant) arguments.push_back(variant);
        tests::ChildResult result = RunGame(arguments);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_EQ(result.reports, 0);
    }
}

TEST(D3D9ThroughLibrary, LegalCallsMakeNoReport)
{
    tests::ChildResult result = RunGame({L"legal-calls"});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
}

}  // namespace
