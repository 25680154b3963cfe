// The forwarding library's settings: mode names, the '<' rule, paths and the choice of properties file.

#include "Padlune/PadluneConfiguration.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tevra::PadluneConfiguration;

PadluneConfiguration Read(const std::string& document)
{
    std::filesystem::path file = tests::ScratchDir() / "CloudProperties.json";
    tests::WriteText(file, document);
    PadluneConfiguration configuration;
    EXPECT_TRUE(tevra::ReadPadluneProperties(file.string(), configuration)) << document;
    return configuration;
}

TEST(PadluneConfiguration, ModeNamesMatchWholeAndWithoutCase)
{
    struct Case {
        const char* mode;
        tevra::PadluneMode expected;
    } cases[] = {
        {"System", tevra::PadluneSystem}, {"logging", tevra::PadluneLogging}, {"cloud", tevra::PadluneCloud},
        {"LOCAL", tevra::PadluneLocal},   {"tEVRA", tevra::PadluneTevra},     {" Local", tevra::PadluneCloud},
        {"Remote", tevra::PadluneCloud},  {"Cloudy", tevra::PadluneCloud},    {"", tevra::PadluneCloud},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(std::string(R"({"Cloud":{"Mode":")") + c.mode + R"("}})").mode, c.expected) << c.mode;
    }
    EXPECT_EQ(Read(R"({"Cloud":{"Mode":3}})").mode, tevra::PadluneCloud) << "not a string";
    EXPECT_EQ(Read(R"({"Cloud":{}})").mode, tevra::PadluneCloud);
}

TEST(PadluneConfiguration, LibraryPathsLoseDoubledBackslashes)
{
    // In the file's text "\\" is one backslash, so the path below reads C:\\Games\\Quorvel.dll before collapsing.
    PadluneConfiguration configuration =
        Read(R"({"Cloud":{"Ostwin":{"XInput":"C:\\\\Games\\\\Quorvel.dll","D3D11":"D:\\x.dll"}}})");
    EXPECT_EQ(configuration.xinputLibraryPath, "C:\\Games\\Quorvel.dll");
    EXPECT_EQ(configuration.d3d11LibraryPath, "D:\\x.dll");

    struct Case {
        std::string text, collapsed;
    } cases[] = {
        {"a\\b", "a\\b"}, {"a\\\\b", "a\\b"}, {"\\\\\\\\server", "\\\\server"}, {"\\\\\\", "\\\\"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        tevra::CollapseDoubleBackslashes(text);
        EXPECT_EQ(text, c.collapsed) << c.text;
    }
}

TEST(PadluneConfiguration, HostPathsAndTheDefaultPropertiesFile)
{
    PadluneConfiguration configuration;
    tevra::SetHostPaths(configuration, "C:\\Games\\Game.exe");
    EXPECT_EQ(configuration.hostPath, "C:/Games/Game.exe");
    EXPECT_EQ(configuration.hostFolder, "C:/Games/");
    EXPECT_EQ(tevra::DefaultPropertiesPath(configuration.hostFolder), "C:/Games/CloudProperties.json");
    tevra::SetHostPaths(configuration, "Game.exe");
    EXPECT_EQ(configuration.hostFolder, "Game.exe/");
}

TEST(PadluneConfiguration, UnreadableFilesAndTheAngleRuleChooseTheSystemModes)
{
    PadluneConfiguration untouched;
    untouched.xinputLibraryPath = "kept";
    EXPECT_FALSE(tevra::ReadPadluneProperties((tests::ScratchDir() / "missing.json").string(), untouched));
    EXPECT_EQ(untouched.xinputLibraryPath, "kept");
    std::filesystem::path broken = tests::ScratchDir() / "broken.json";
    tests::WriteText(broken, R"({"Cloud":{"Mode":"Local","Rate":60.0}})");
    EXPECT_FALSE(tevra::ReadPadluneProperties(broken.string(), untouched));

    struct Case {
        const char* document;  // null: TEVRA_CONFIG names a missing file
        tevra::PadluneMode expected;
    } cases[] = {
        {nullptr, tevra::PadluneSystem},
        {R"({"Cloud":{"Mode":"Local","Ostwin":{"D3D11":"<Logging>"}}})", tevra::PadluneLogging},
        {R"({"Cloud":{"Mode":"Local","Ostwin":{"D3D11":"<log>"}}})", tevra::PadluneSystem},
        {R"({"Cloud":{"Mode":"Local","Ostwin":{"D3D11":"<System>"}}})", tevra::PadluneSystem},
        {R"({"Cloud":{"Mode":"Local","Ostwin":{"D3D11":"<"}}})", tevra::PadluneSystem},
        {R"({"Cloud":{"Mode":"Local","Ostwin":{"D3D11":"d3d11.dll"}}})", tevra::PadluneLocal},
        {R"({"Cloud":{"Ostwin":{"XInput":"Q.dll"}}})", tevra::PadluneCloud},
    };
    for (const Case& c : cases) {
        std::filesystem::path file = tests::ScratchDir() / "named.json";
        if (c.document) tests::WriteText(file, c.document);
        _putenv_s("TEVRA_CONFIG", file.string().c_str());
        tevra::LoadPadluneConfiguration();
        EXPECT_EQ(tevra::Configuration.mode, c.expected) << (c.document ? c.document : "missing file");
    }
    EXPECT_EQ(tevra::Configuration.xinputLibraryPath, "Q.dll");
}

}  // namespace
