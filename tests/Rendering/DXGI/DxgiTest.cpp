// The DXGI objects of the built library in a real process, from its factory exports down to the display modes; the
// system's own DXGI judges what a game can rely on of any DXGI (interface rules, counts, enumeration ends).

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using tests::ChildOptions;
using tests::ChildResult;

ChildResult RunClient(const std::wstring& library, const std::wstring& exportName, const std::wstring& scenario,
                      const std::string& properties = "{}")
{
    ChildOptions options;
    options.program = tests::BinDir() / L"DxgiClient.exe";
    options.workingDirectory = tests::ScratchDir();
    options.properties = properties;
    options.arguments = {library, exportName, scenario};
    return tests::RunChild(options);
}

std::wstring Quorvel()
{
    return (tests::BinDir() / L"Quorvel.dll").wstring();
}

// The "key: value" lines of the client's output.
std::map<std::string, std::string> Answers(const ChildResult& result)
{
    std::map<std::string, std::string> answers;
    std::istringstream lines(result.debugOutput);
    for (std::string line; std::getline(lines, line);) {
        size_t colon = line.find(": ");
        if (colon != std::string::npos) answers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return answers;
}

TEST(Dxgi, TheCannedAdapterOutputAndModesAnswerWithoutAReport)
{
    ChildResult result = RunClient(Quorvel(), L"CloudCreateDXGIFactory1", L"walk");
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
    auto answers = Answers(result);
    std::map<std::string, std::string> expected = {
        {"factory", "00000000"},
        {"adapters differ", "1"},
        {"adapter desc1", "00000000 'NVIDIA GeForce GTX 560 Ti  ' vendor=10de device=1200 subsys=35151458 revision=a1 "
                          "dedicated=1025966080 shared=3221106688 luid=0/51641 flags=0"},
        {"output desc", "00000000 '\\\\.\\DISPLAY1' desktop=0,0,1920,1080 attached=1 rotation=1"},
        {"mode count bgra is", "12"},
        {"mode count any", "84"},
        {"mode count r32", "0"},
        {"modes bgra 12", "00000000 count=12 800x600 1024x768 1152x864 1280x1024 1600x900 1600x1024 1600x1200 "
                          "1680x1050 1920x1200 720x480 1280x720 1920x1080"},
        {"modes bgra 5", "887a0003 count=5 800x600 1024x768 1152x864 1280x1024 1600x900"},
        {"modes bgra 20", "00000000 count=12 800x600 1024x768 1152x864 1280x1024 1600x900 1600x1024 1600x1200 "
                          "1680x1050 1920x1200 720x480 1280x720 1920x1080"},
        {"modes r32 20", "00000000 count=0"},
        {"modes any 84", "00000000 count=84 first=800x600/28 last=1920x1080/89 rate=60/1 scanline=1 scaling=0"},
        {"closest", "00000000 1300x740 rate=75"},
        {"output parent", "00000000"},
        {"factory for IDXGIFactory2", "80070057 untouched=1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(answers[key], value) << key;
}

// What any DXGI does: IUnknown and every interface of the chain answer the object itself, counts come back to where
// they were, enumeration ends after the first adapter and output with DXGI_ERROR_NOT_FOUND and a null output.
TEST(Dxgi, InterfacesCountsAndEnumerationEndsMatchTheSystemsDxgi)
{
    ChildResult ours = RunClient(Quorvel(), L"CloudCreateDXGIFactory1", L"walk");
    ChildResult system = RunClient(L"dxgi.dll", L"CreateDXGIFactory1", L"walk");
    ASSERT_EQ(ours.exitCode, 0u) << ours.debugOutput;
    ASSERT_EQ(system.exitCode, 0u) << system.debugOutput;
    auto mine = Answers(ours);
    auto theirs = Answers(system);
    const char* shared[] = {
        "factory",
        "qi factory IUnknown",
        "qi factory IDXGIObject",
        "qi factory IDXGIFactory",
        "qi factory IDXGIFactory1",
        "enum adapters 0",
        "enum adapters 1",
        "qi adapter IUnknown",
        "qi adapter IDXGIAdapter",
        "qi adapter IDXGIAdapter1",
        "adapter parent",
        "enum outputs 0",
        "enum outputs 1",
        "mode count bgra",
        "output refs",
        "adapter release",
        "factory release",
    };
    for (const char* key : shared) {
        EXPECT_FALSE(mine[key].empty()) << key;
        EXPECT_EQ(mine[key], theirs[key]) << key;
    }
    EXPECT_EQ(mine["qi factory IUnknown"], "00000000 self=1 untouched=0 left=1");
    EXPECT_EQ(mine["enum adapters 1"], "887a0002 null=1");
    EXPECT_EQ(mine["output refs"], "2 1 0");
}

// Each of these calls makes one report; every one still returns a clear failure with its output cleared, or left as
// it was where a game cannot be given anything. No device has been made, so logging is not set up yet: the
// reports' lines reach the debugger and the debug log file all the same.
TEST(Dxgi, UnsupportedCallsReportAndFailCleanly)
{
    std::filesystem::path logFile = tests::ScratchDir() / "debug.txt";
    ChildResult result = RunClient(Quorvel(), L"CloudCreateDXGIFactory1", L"reports",
                                   R"({"Cloud":{"Logging":{"LogToFile":")" + logFile.generic_string() + R"("}}})");
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 8) << result.debugOutput;
    auto answers = Answers(result);
    std::map<std::string, std::string> expected = {
        {"qi factory IDXGIFactory2", "80004002 self=0 untouched=0 left=0"},
        {"qi factory ID3D11Device", "80004002 self=0 untouched=0 left=0"},
        {"qi adapter IDXGIOutput", "80004002 self=0 untouched=1 left=0"},
        {"adapter parent IDXGIFactory1", "887a0004 null=1"},
        {"factory parent", "80004001 null=1"},
        {"qi output IDXGIAdapter", "80004001 self=0 untouched=1 left=0"},
        {"wait for vblank", "80004001"},
        {"d3d10 device", "80004001 null=1"},
        {"layered size", "0"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(answers[key], value) << key;
    // The probe for a newer factory is answered before the first report.
    size_t quiet = result.debugOutput.find("reported so far: 0");
    size_t firstReport = result.debugOutput.find("Terminate");
    ASSERT_NE(firstReport, std::string::npos) << result.debugOutput;
    EXPECT_LT(quiet, firstReport) << result.debugOutput;
    EXPECT_EQ(tests::CountOccurrences(result.debugOutput, "] Terminate"), 8u) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("] Terminate : DXGID3D10CreateDevice is not supported."), std::string::npos);
    std::string logged = tests::ReadText(logFile);
    EXPECT_EQ(tests::CountOccurrences(logged, "] Terminate"), 8u) << logged;
}

TEST(Dxgi, FactoryExportsAndEventMarkers)
{
    ChildResult any = RunClient(Quorvel(), L"CloudCreateDXGIFactory", L"walk");
    ASSERT_EQ(any.exitCode, 0u) << any.debugOutput;
    // The first export takes any interface id that the factory has (so not a newer factory's), the second only the
    // two factories.
    EXPECT_EQ(Answers(any)["factory for IDXGIFactory2"], "80004002 untouched=0");

    ChildResult markers = RunClient(Quorvel(), L"CloudCreateDXGIFactory1", L"markers");
    ASSERT_EQ(markers.exitCode, 0u) << markers.debugOutput;
    EXPECT_EQ(Answers(markers)["markers"], "0 1 1 0");
}

}  // namespace
