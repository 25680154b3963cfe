// The built library in a real process: its XInput exports, and the hooks that its start-up installs.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tests::ChildOptions;
using tests::ChildResult;

std::wstring Quorvel()
{
    return (tests::BinDir() / L"Quorvel.dll").wstring();
}

ChildResult RunHost(const std::string& properties, std::vector<std::wstring> arguments)
{
    ChildOptions options;
    options.workingDirectory = tests::ScratchDir();
    options.properties = properties;
    options.arguments = std::move(arguments);
    return tests::RunChild(options);
}

bool Has(const ChildResult& result, const std::string& text)
{
    return result.debugOutput.find(text) != std::string::npos;
}

TEST(QuorvelXInput, ExportsAnswerFromTheVirtualPadsAndThreeStartStageTwo)
{
    ChildResult result = RunHost(R"({"Cloud":{"Input":{"HonorRealGamepad":false}}})",
                                 {L"load", Quorvel(), L"xinput", L"CloudXInputGetKeystroke:0", L"xinput",
                                  L"CloudXInputSetState:0", L"xinput", L"CloudXInputGetBatteryInformation:1", L"print",
                                  L"stage one only\n", L"xinput", L"CloudXInputGetState:2", L"xinput",
                                  L"CloudXInputGetState:4", L"xinput", L"CloudXInputGetCapabilities:3"});
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    const std::string& out = result.debugOutput;
    size_t stageOne = out.find("stage one only");
    size_t stageTwo = out.find("Starting process " + std::to_string(result.processId));
    ASSERT_NE(stageOne, std::string::npos);
    ASSERT_NE(stageTwo, std::string::npos) << out;
    EXPECT_GT(stageTwo, stageOne) << "only GetState, GetCapabilities and Enable start stage 2";
    EXPECT_TRUE(Has(result, "CloudXInputGetKeystroke(0) = 4306\n")) << out;
    EXPECT_TRUE(Has(result, "CloudXInputSetState(0) = 0\n"));
    EXPECT_TRUE(Has(result, "CloudXInputGetBatteryInformation(1) = 0 battery 1 3\n"));
    EXPECT_TRUE(Has(result, "CloudXInputGetState(2) = 0 packet 0 buttons 0000 triggers 0 0 thumbs 0 0 0 0\n"));
    EXPECT_TRUE(Has(result, "CloudXInputGetState(4) = 160 packet 0"));
    EXPECT_TRUE(Has(result, "CloudXInputGetCapabilities(3) = 0 type 1 subtype 1 flags 0 buttons f3ff triggers 255 255 "
                            "thumbs 32767 32767 32767 32767\n"));
}

TEST(QuorvelHooks, StartUpInstallsTheHooksThatItsSettingsAskFor)
{
    struct Case {
        const char* name;
        std::string properties;
        const char* pointer;
        const char* joystick;
    } cases[] = {
        {"defaults", "{}", "hooked", "unhooked"},
        {"pointer off, joystick on", R"({"Cloud":{"Input":{"Pointer":false,"WinMM":true}}})", "unhooked", "hooked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult result =
            RunHost(c.properties, {L"load", Quorvel(), L"hooked", L"user32!GetCursorPos", L"hooked",
                                   L"user32!GetRawInputData", L"hooked", L"user32!GetForegroundWindow", L"hooked",
                                   L"user32!SetForegroundWindow", L"hooked", L"winmm!joyGetPosEx", L"joy", L"0"});
        ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_EQ(result.reports, 0);
        EXPECT_TRUE(Has(result, std::string("user32!GetCursorPos ") + c.pointer)) << result.debugOutput;
        EXPECT_TRUE(Has(result, std::string("user32!GetRawInputData ") + c.pointer));
        EXPECT_TRUE(Has(result, "user32!GetForegroundWindow hooked"));
        EXPECT_TRUE(Has(result, "user32!SetForegroundWindow hooked"));
        EXPECT_TRUE(Has(result, std::string("winmm!joyGetPosEx ") + c.joystick));
        // No joystick is known to the system: its error reaches the game either way.
        EXPECT_TRUE(Has(result, "joyGetPosEx = 165 x 0 y 0 flags 255\n")) << result.debugOutput;
    }
}

TEST(QuorvelHooks, TheGameReadsTheEmulatedCursor)
{
    ChildResult result =
        RunHost("{}", {L"load", Quorvel(), L"setcursor", L"110,230", L"getcursor", L"showcursor", L"0", L"cursorinfo",
                       L"showcursor", L"0", L"showcursor", L"1", L"showcursor", L"1", L"cursorinfo"});
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    // Before a game window exists, client and screen coordinates are the same.
    EXPECT_TRUE(Has(result, "GetCursorPos = 1 110,230\nShowCursor = -1\nGetCursorInfo = 1 flags 0 at 110,230\n"
                            "ShowCursor = -2\nShowCursor = -1\nShowCursor = 0\nGetCursorInfo = 1 flags 1 at 110,230\n"))
        << result.debugOutput;
}

}  // namespace
