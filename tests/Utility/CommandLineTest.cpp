// Options on the game's command line: prefix matching without regard to case, rejected values tested against the
// later names, texts that do not fit ignored, "config:" typed by its value, and the defaults stored beforehand.

#include "Utility/CommandLine.h"
#include "PropertyTestTree.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using tests::PropertyTreeTest;
using namespace tevra;

CommandLineOptions ParseArguments(const std::vector<std::wstring>& arguments)
{
    std::vector<const wchar_t*> list = {L"C:\\Games\\game.exe"};
    for (const std::wstring& argument : arguments) list.push_back(argument.c_str());
    CommandLineOptions options;
    ParseCommandLineArguments(list, options);
    return options;
}

class CommandLine : public PropertyTreeTest {
protected:
    void SetUp() override { UseTree("{}"); }
};

TEST_F(CommandLine, StoresDefaultsOnlyForAbsentKeys)
{
    UseTree(R"({"Cloud":{"Renderer":{"GPU":"one"}}})");
    CommandLineOptions options = ParseArguments({});
    EXPECT_EQ(NodeText("Cloud"),
              R"({"Ostwin":{"AppDataPath":""},)"
              R"("Performance":{"MaxFPS":30,"ServerWindowMaxFPS":60.000000},"Renderer":{"GPU":"one"}})");
    EXPECT_EQ(options.port, 5000);
    EXPECT_STREQ(options.localIP, "0.0.0.0");
    EXPECT_STREQ(options.serverIP, "127.0.0.1");
    EXPECT_EQ(options.videoPort, 60000);
    EXPECT_EQ(options.commandPort, 30000);
    EXPECT_EQ(options.num, 1u);
    EXPECT_EQ(options.time, 0x40000000u);
    EXPECT_EQ(options.delay, 1u);
    EXPECT_EQ(options.maxFps, 30u);
    EXPECT_EQ(options.serverWindowMaxFps, 60.0f);
}

struct OptionCase {
    std::vector<std::wstring> arguments;
    std::function<void(const CommandLineOptions&)> check;
};

TEST_F(CommandLine, OptionsSetTheirFieldsAndProperties)
{
    std::string text;
    const OptionCase cases[] = {
        {{L"-port:gpu:3"},  // port rejects its value, which then matches gpu:
         [&](const CommandLineOptions& o) {
             EXPECT_EQ(o.port, 5000);
             EXPECT_EQ(o.gpu, 3u);
             EXPECT_EQ(GetIntProperty("Cloud.Renderer.GPU", -1), 3);
         }},
        {{L"-port:4000", L"-PORT:6000x", L"-cmdport:70000", L"-videoport:4999"},
         [&](const CommandLineOptions& o) {
             EXPECT_EQ(o.port, 6000);
             EXPECT_EQ(o.commandPort, 70000 - 65536);  // ports keep their low 16 bits
             EXPECT_EQ(o.videoPort, 60000);
         }},
        {{L"-LOOPX", L"useCache", L"-num:-1", L"-time:7", L"-delay:x"},
         [&](const CommandLineOptions& o) {
             EXPECT_TRUE(o.loop);
             EXPECT_FALSE(o.useCache);  // no leading "-"
             EXPECT_EQ(o.num, 1u);
             EXPECT_EQ(o.time, 7u);
             EXPECT_EQ(o.delay, 0u);  // text that is not a number reads as 0
         }},
        {{L"-MAXFPS:45", L"-serverwindowmaxfps:72.5", L"-useNetworkDirect"},
         [&](const CommandLineOptions& o) {
             EXPECT_EQ(o.maxFps, 45u);
             EXPECT_EQ(GetIntProperty("Cloud.Performance.MaxFPS", -1), 45);
             EXPECT_EQ(o.serverWindowMaxFps, 72.5f);
             EXPECT_EQ(NodeText("Cloud.Performance.ServerWindowMaxFPS"), "72.500000");
             EXPECT_TRUE(GetBoolProperty("Cloud.Session.UseNetworkDirect", false));
         }},
        {{L"-maxfps:-1", L"-serverwindowmaxfps:-0.5"},
         [&](const CommandLineOptions& o) {
             EXPECT_EQ(o.maxFps, 30u);
             EXPECT_EQ(GetIntProperty("Cloud.Performance.MaxFPS", -1), 30);
             EXPECT_EQ(o.serverWindowMaxFps, 60.0f);
         }},
        {{L"-serverIP:127.0.0.7", L"-localIP:1234567890123456", L"-playback:" + std::wstring(64, L'p')},
         [&](const CommandLineOptions& o) {
             EXPECT_STREQ(o.serverIP, "127.0.0.7");
             EXPECT_STREQ(o.localIP, "0.0.0.0");  // 16 characters do not fit
             EXPECT_STREQ(o.playbackFile, "");
         }},
        {{L"-localIP:123456789012345", L"-playback:" + std::wstring(63, L'p'), L"-appdata:D:\\Users\\p1"},
         [&](const CommandLineOptions& o) {
             EXPECT_STREQ(o.localIP, "123456789012345");
             EXPECT_EQ(std::strlen(o.playbackFile), 63u);
             EXPECT_STREQ(o.appDataPath, "D:\\Users\\p1");
             EXPECT_EQ(GetStringProperty(text, "Cloud.Ostwin.AppDataPath", "none"), "D:\\Users\\p1");
         }},
        {{L"-appdata:" + std::wstring(260, L'a'), L"-encoder:" + std::wstring(256, L'e')},
         [&](const CommandLineOptions& o) {
             EXPECT_STREQ(o.appDataPath, "");
             EXPECT_EQ(GetStringProperty(text, "Cloud.Ostwin.AppDataPath", "none"), "");
             EXPECT_EQ(NodeText("Cloud.Encoder"), "absent");
         }},
        {{L"-encoder:jpeg", L"-serverwindowclientfps:30", L"-" + std::wstring(400, L'x')},
         [&](const CommandLineOptions&) {
             EXPECT_EQ(GetStringProperty(text, "Cloud.Encoder.Type", "none"), "jpeg");
             EXPECT_EQ(NodeText("Cloud.Performance.ServerWindowClientFPS"), R"("30")");
         }},
    };
    for (const OptionCase& c : cases) {
        UseTree("{}");
        SCOPED_TRACE(testing::Message() << "first argument " << testing::PrintToString(c.arguments.front()));
        c.check(ParseArguments(c.arguments));
    }
}

TEST_F(CommandLine, ConfigIsTypedByItsValue)
{
    struct Setting {
        std::wstring argument;
        const char* stored;  // compact text of Cloud.Test.V
    } settings[] = {
        {L"-config:Cloud.Test.V=true", "true"},
        {L"-config:Cloud.Test.V=false", "false"},
        {L"-config:Cloud.Test.V=True", R"("True")"},
        {L"-config:Cloud.Test.V=fals", R"("fals")"},
        {L"-config:Cloud.Test.V=60", "60"},
        {L"-CONFIG:Cloud.Test.V=-3", "-3"},
        {L"-config:Cloud.Test.V=1.5", "1.500000"},
        {L"-config:Cloud.Test.V=.5", R"(".5")"},
        {L"-config:Cloud.Test.V=local", R"("local")"},
        {L"-config:Cloud.Test.V=", R"("")"},
        {L"-config:Cloud.Test.V=x=y", R"("x=y")"},
        {L"-config:Cloud.Test.V=\"two words\"", R"("two words")"},
        {L"-config:Cloud.Test.V=\"a\"b", R"("a")"},
        {L"-config:Cloud.Test.V=\"open", "absent"},
        {L"-config:Cloud.Test.V", "absent"},
        {L"-config:Cloud.Test.V=" + std::wstring(250, L'v'), "absent"},
    };
    for (const Setting& setting : settings) {
        UseTree("{}");
        ParseArguments({setting.argument});
        EXPECT_EQ(NodeText("Cloud.Test.V"), setting.stored) << testing::PrintToString(setting.argument);
    }

    UseTree("{}");
    std::wstring longKey = L"Cloud." + std::wstring(250, L'k');
    ParseArguments({L"-config:" + longKey + L"=1"});
    EXPECT_EQ(NodeText("Cloud"), R"({"Ostwin":{"AppDataPath":""},)"
                                 R"("Performance":{"MaxFPS":30,"ServerWindowMaxFPS":60.000000},"Renderer":{"GPU":0}})");
}

TEST_F(CommandLine, ParsingAgainGivesTheSameRecordAndKeepsWhatOptionsSet)
{
    std::vector<std::wstring> arguments = {L"-maxfps:45", L"-serverIP:10.1.2.3", L"-port:7000", L"-gpu:1"};
    CommandLineOptions first = ParseArguments(arguments);
    CommandLineOptions second = ParseArguments(arguments);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(GetIntProperty("Cloud.Performance.MaxFPS", -1), 45);
    EXPECT_EQ(GetIntProperty("Cloud.Renderer.GPU", -1), 1);
}

TEST(OptionPrefix, MatchesWithoutRegardToCaseAndMovesOnlyOnAMatch)
{
    const wchar_t* text = L"SERVERip:1";
    const wchar_t* cursor = text;
    EXPECT_FALSE(MatchOptionPrefix(cursor, L"serverwindowmaxfps:"));
    EXPECT_EQ(cursor, text);
    EXPECT_TRUE(MatchOptionPrefix(cursor, L"serverIP:"));
    EXPECT_STREQ(cursor, L"1");
    EXPECT_FALSE(MatchOptionPrefix(cursor, L"10"));
}

// The process's own command line, with an option of the game's that is far longer than any of ours.
TEST(CommandLineProcess, ForeignLongOptionLeavesTheProcessRunning)
{
    tests::ChildOptions child;
    child.program = tests::BinDir() / "PropertyProbe.exe";
    child.workingDirectory = tests::ScratchDir();
    child.environment[L"TEVRA_CONFIG"] = (child.workingDirectory / "none.json").wstring();
    child.arguments = {L"-port:4000", L"-serverIP:127.0.0.7", L"-MAXFPS:45", L"-" + std::wstring(400, L'g')};
    tests::ChildResult result = tests::RunChild(child);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    EXPECT_NE(result.debugOutput.find("maxfps=45 serverIP=127.0.0.7 localIP=0.0.0.0 port=5000"), std::string::npos)
        << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("\tUnphased command line: 4000\n"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("\tUnphased command line: " + std::string(400, 'g')), std::string::npos);
    EXPECT_NE(result.debugOutput.find("\tserver IP: 127.0.0.7\n\tport: 5000\n\tgpu: 0\n"), std::string::npos);
}

}  // namespace
