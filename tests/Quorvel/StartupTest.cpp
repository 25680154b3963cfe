// Start-up and shut-down in real processes: stage 1 through the library's own attach, stage 2 and reports through
// a probe DLL built from the same objects.

#include "Networking/Session/MessageBoxCloser.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using tests::BinDir;
using tests::ChildOptions;
using tests::ChildResult;

std::wstring Library(const wchar_t* name)
{
    return (BinDir() / name).wstring();
}

// Properties that put the logs of user u1 below folder.
std::string LogProperties(const std::filesystem::path& folder)
{
    return R"({"Cloud":{"Session":{"UserId":"u1"},"Ostwin":{"AppDataPath":")" + folder.generic_string() + R"("}}})";
}

// Runs a copy of the test host from folder, so that its dump (named after the executable) lands there.
ChildOptions HostIn(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(tests::TestHostPath(), folder / "TestHost.exe");
    ChildOptions options;
    options.program = folder / "TestHost.exe";
    options.workingDirectory = folder;
    return options;
}

TEST(Startup, DebugLogFileNamesTheProcessIdEverywhere)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    options.properties =
        R"({"Cloud":{"Logging":{"LogToFile":")" + dir.generic_string() + R"(/debug_<ProcessId>_<ProcessId>.txt"}}})";
    options.arguments = {L"load", Library(L"Quorvel.dll")};
    ChildResult result = tests::RunChild(options);
    ASSERT_EQ(result.exitCode, 0u);
    EXPECT_FALSE(result.timedOut);
    std::string pid = std::to_string(result.processId);
    std::string text = tests::ReadText(dir / ("debug_" + pid + "_" + pid + ".txt"));
    EXPECT_NE(text.find("OstwinInitDll()"), std::string::npos);
    EXPECT_NE(result.debugOutput.find("OstwinInitDll()\r\n"), std::string::npos);
}

TEST(Startup, StageTwoRunsOnceWhenTwoThreadsArrive)
{
    ChildOptions options = HostIn(tests::ScratchDir());
    options.properties = "{}";
    options.arguments = {L"load", Library(L"StartupProbe.dll"), L"call", L"ProbeEnterStage2Twice"};
    ChildResult result = tests::RunChild(options);
    ASSERT_EQ(result.exitCode, 0u);
    EXPECT_EQ(tests::CountOccurrences(result.debugOutput, "Starting process " + std::to_string(result.processId)), 1u);
    EXPECT_EQ(tests::CountOccurrences(result.debugOutput, "Terminating process."), 1u);
}

// The start-up box waits for a debugger to be attached, but only when a properties file was read and asks for it.
TEST(Startup, TheAttachBoxNeedsAPropertiesFileThatAsksForIt)
{
    struct Case {
        const char* name;
        const char* properties;
        int boxes;
    } cases[] = {
        {"asked", R"({"Cloud":{"Debug":{"BreakOnStartup":true}}})", 1},
        {"not asked", R"({"Cloud":{"Debug":{"BreakOnStartup":false}}})", 0},
        {"no file that parses", R"({"Cloud":{"Debug":{"BreakOnStartup":true}},"Fps":60.0})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tests::MessageBoxCloser closer(L"Attach", L"TestHost.exe");
        ChildOptions options = HostIn(tests::ScratchDir());
        options.properties = c.properties;
        options.arguments = {L"load", Library(L"Quorvel.dll")};
        options.timeout = std::chrono::seconds(20);
        ChildResult result = tests::RunChild(options);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(closer.closed.load(), c.boxes);
    }
}

// The module is pinned: hooks may stay in place after the game frees the library, so its code must stay mapped.
TEST(Startup, SystemCallsWorkAfterFreeLibraryWithAndWithoutStageTwo)
{
    std::filesystem::path dir = tests::ScratchDir();
    struct Case {
        const wchar_t* library;
        std::vector<std::wstring> stage2;
    } cases[] = {{L"Quorvel.dll", {}}, {L"StartupProbe.dll", {L"call", L"ProbeEnterStage2"}}};
    for (const Case& c : cases) {
        ChildOptions options = HostIn(dir / std::filesystem::path(c.library).stem());
        options.properties = "{}";
        options.arguments = {L"load", Library(c.library)};
        options.arguments.insert(options.arguments.end(), c.stage2.begin(), c.stage2.end());
        options.arguments.insert(options.arguments.end(),
                                 {L"free", L"touch", (options.workingDirectory / L"after.txt").wstring()});
        ChildResult result = tests::RunChild(options);
        EXPECT_EQ(result.exitCode, 0u) << c.library;
        EXPECT_FALSE(result.timedOut) << c.library;
        EXPECT_TRUE(std::filesystem::exists(options.workingDirectory / L"after.txt")) << c.library;
    }
}

// Detach gives back each start of the game port, one without audio capture and two with it, and the last closes the
// port also when the process exits.
TEST(Startup, DetachClosesTheGamePortWithAndWithoutAudio)
{
    const std::filesystem::path dir = tests::ScratchDir();
    for (const char* audio : {"false", "true"}) {
        SCOPED_TRACE(std::string("audio ") + audio);
        ChildOptions options = HostIn(dir / audio);
        options.properties =
            std::string(R"({"Cloud":{"Network":{"GamePort":61790},"Audio":{"Enable":)") + audio + "}}}";
        options.arguments = {L"load", Library(L"StartupProbe.dll"),    L"call", L"ProbeEnterStage2",
                             L"call", L"ProbeCheckGamePortAfterDetach"};
        ChildResult result = tests::RunChild(options);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_NE(result.debugOutput.find("game port closed at detach"), std::string::npos) << result.debugOutput;
    }
}

TEST(Logging, InfoAndErrorFilesSplitByLevel)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    options.properties = LogProperties(dir);
    options.arguments = {L"load", Library(L"StartupProbe.dll"), L"call", L"ProbeEnterStage2",
                         L"call", L"ProbeReportNonTerminating"};
    ChildResult result = tests::RunChild(options);
    ASSERT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.reports, 1);
    EXPECT_NE(result.debugOutput.find("report continued"), std::string::npos);

    std::string info = tests::ReadText(dir / "Logs" / "Games" / "u1.info.log");
    std::string err = tests::ReadText(dir / "Logs" / "Games" / "u1.err.log");
    EXPECT_NE(info.find("(INFO) Starting process"), std::string::npos);
    EXPECT_NE(info.find("(INFO) Terminating process."), std::string::npos);
    EXPECT_EQ(info.find("(FATAL)"), std::string::npos);
    EXPECT_TRUE(std::regex_search(err, std::regex(R"(\(FATAL\) \[StartupProbe\.cpp:\d+\] Terminate : Probe goes on)")))
        << err;
    EXPECT_EQ(err.find("(INFO)"), std::string::npos);
}

// Levels per logger come from Cloud.Logs and from the member "Logs" of LogFilters.json in the current folder; a logger
// named under a level and under OFF ends switched off.
TEST(Logging, LevelsPerLoggerComeFromThePropertyAndTheFilterFile)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    options.properties = R"({"Cloud":{"Logs":{"DEBUG":["Probe.Loud","Probe.Quiet",7],"OFF":["Probe.Quiet"]}}})";
    tests::WriteText(dir / "LogFilters.json", R"({"Logs":{"TRACE":["Probe.Filtered"]}})");
    options.arguments = {L"load",           Library(L"StartupProbe.dll"), L"call", L"ProbeEnterStage2", L"call",
                         L"ProbeLogAtDebug"};
    ChildResult result = tests::RunChild(options);
    ASSERT_EQ(result.exitCode, 0u);
    EXPECT_NE(result.debugOutput.find("(DEBUG) [Probe.Loud] loud line"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("(DEBUG) [Probe.Filtered] filtered line"), std::string::npos);
    EXPECT_EQ(result.debugOutput.find("quiet"), std::string::npos);
    EXPECT_EQ(result.debugOutput.find("plain line"), std::string::npos);
}

TEST(Logging, FilesTakeNonAsciiUserIdsAndMessages)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    // The properties file holds the user id as UTF-8.
    options.properties = "{\"Cloud\":{\"Session\":{\"UserId\":\"J\xC3\xBCrgen\"},\"Ostwin\":{\"AppDataPath\":\"" +
                         dir.generic_string() + "\"}}}";
    options.arguments = {L"load", Library(L"StartupProbe.dll"), L"call", L"ProbeEnterStage2",
                         L"call", L"ProbeReportUnicode"};
    ChildResult result = tests::RunChild(options);
    ASSERT_EQ(result.exitCode, 0u);
    std::filesystem::path games = dir / "Logs" / "Games";
    std::string err = tests::ReadText(games / std::filesystem::path(u8"J\u00fcrgen.err.log"));
    EXPECT_NE(err.find("Terminate : Spiel\xC3\xBC \xE4\xB8\x96 \xEF\xBF\xBD!"), std::string::npos) << err;
    EXPECT_NE(tests::ReadText(games / std::filesystem::path(u8"J\u00fcrgen.info.log")).find("Starting process"),
              std::string::npos);
}

TEST(Report, TerminatingReportEndsTheProcessWithoutADump)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    options.properties = LogProperties(dir);
    options.arguments = {L"load", Library(L"StartupProbe.dll"), L"call", L"ProbeEnterStage2",
                         L"call", L"ProbeReportTerminating"};
    ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(result.reports, 0);
    std::string err = tests::ReadText(dir / "Logs" / "Games" / "u1.err.log");
    EXPECT_TRUE(std::regex_search(err, std::regex(R"(\[StartupProbe\.cpp:\d+\] Terminate : Probe report 7)"))) << err;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_NE(entry.path().extension(), ".mdmp") << entry.path();
    }
    EXPECT_NE(tests::ReadText(dir / "Logs" / "Games" / "u1.info.log").find("Terminating process."), std::string::npos);
}

TEST(Report, TerminatingReportFromASocketCallbackStillDetaches)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    options.properties = LogProperties(dir);
    options.arguments = {L"load", Library(L"StartupProbe.dll"),    L"call", L"ProbeEnterStage2",
                         L"call", L"ProbeReportFromSocketCallback"};
    options.timeout = std::chrono::seconds(10);
    ChildResult result = tests::RunChild(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu);
    std::string info = tests::ReadText(dir / "Logs" / "Games" / "u1.info.log");
    EXPECT_NE(info.find("Terminating process."), std::string::npos) << info;
    EXPECT_NE(tests::ReadText(dir / "Logs" / "Games" / "u1.err.log").find("Terminate : Probe report from a callback"),
              std::string::npos);
}

TEST(Report, NonTerminatingReportWithoutDebuggerWritesADump)
{
    std::filesystem::path dir = tests::ScratchDir();
    ChildOptions options = HostIn(dir);
    options.debug = false;
    options.properties = LogProperties(dir);
    options.arguments = {L"load", Library(L"StartupProbe.dll"), L"call", L"ProbeEnterStage2",
                         L"call", L"ProbeReportWithoutMessage"};
    ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.exitCode, 0xE0000001u);

    std::regex dumpName("TestHost_\\d{14}_" + std::to_string(result.processId) + "\\.mdmp");
    std::filesystem::path dump;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), dumpName)) dump = entry.path();
    }
    ASSERT_FALSE(dump.empty()) << "no dump in " << dir;
    EXPECT_EQ(tests::ReadText(dump).substr(0, 4), "MDMP");

    std::string err = tests::ReadText(dir / "Logs" / "Games" / "u1.err.log");
    std::smatch report;
    ASSERT_TRUE(std::regex_search(err, report, std::regex(R"(\[StartupProbe\.cpp:\d+\] Terminate \r?\n)"))) << err;
    size_t filter = err.find("Exception 0xe0000001 happened. Dump file: ");
    ASSERT_NE(filter, std::string::npos) << err;
    EXPECT_LT(static_cast<size_t>(report.position(0)), filter);
    EXPECT_NE(err.find(dump.filename().string()), std::string::npos);
}

}  // namespace
