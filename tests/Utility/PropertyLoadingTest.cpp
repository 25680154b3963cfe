// Where the properties file is taken from: the first of TEVRA_CONFIG, game.CloudProperties.json, the executable's
// folder and the current folder that reads and parses, run in a real process whose executable sits in a folder of
// the test's own.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

enum class File { Absent, Valid, Broken };

struct Placement {
    const char* name;
    File configured, besideExecutable, inExecutableFolder, inCurrentFolder;
    const char* source;  // the file that wins, or "none"
};

const Placement Placements[] = {
    {"AllFour", File::Valid, File::Valid, File::Valid, File::Valid, "configured"},
    {"ConfiguredDoesNotParse", File::Broken, File::Valid, File::Valid, File::Valid, "beside"},
    {"ConfiguredMissing", File::Absent, File::Valid, File::Valid, File::Valid, "beside"},
    {"BesideDoesNotParse", File::Absent, File::Broken, File::Valid, File::Valid, "folder"},
    {"CurrentFolderOnly", File::Absent, File::Absent, File::Absent, File::Valid, "current"},
    {"NoneParses", File::Broken, File::Broken, File::Broken, File::Broken, "none"},
    {"None", File::Absent, File::Absent, File::Absent, File::Absent, "none"},
};

void PrintTo(const Placement& placement, std::ostream* out)
{
    *out << placement.name;
}

class PropertyLoading : public testing::TestWithParam<Placement> {};

TEST_P(PropertyLoading, TakesTheFirstFileThatParses)
{
    const Placement& placement = GetParam();
    std::filesystem::path scratch = tests::ScratchDir();
    std::filesystem::path game = scratch / "game", current = scratch / "current";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(current);
    std::filesystem::copy_file(tests::BinDir() / "PropertyProbe.exe", game / "game.exe");

    auto place = [](const std::filesystem::path& path, File file, const char* source) {
        if (file == File::Absent) return;
        // One fraction fails the whole file.
        std::string broken = file == File::Broken ? R"(,"Performance":{"ServerWindowMaxFPS":60.0})" : "";
        tests::WriteText(path, "{\r\n\"Cloud\": {\"Test\": {\"Source\": \"" + std::string(source) + "\"}" + broken +
                                   "}\r\n}\r\n");
    };
    std::filesystem::path configured = scratch / "configured.json";
    place(configured, placement.configured, "configured");
    place(game / "game.CloudProperties.json", placement.besideExecutable, "beside");
    place(game / "CloudProperties.json", placement.inExecutableFolder, "folder");
    place(current / "CloudProperties.json", placement.inCurrentFolder, "current");

    tests::ChildOptions child;
    child.program = game / "game.exe";
    child.workingDirectory = current;
    child.environment[L"TEVRA_CONFIG"] = configured.wstring();
    tests::ChildResult result = tests::RunChild(child);
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;

    bool loaded = std::string(placement.source) != "none";
    std::string expected = std::string("probe loaded=") + (loaded ? "1" : "0") + " source=" + placement.source;
    EXPECT_NE(result.debugOutput.find(expected), std::string::npos) << result.debugOutput;
    // Each file that was passed over for not parsing is named once.
    bool configuredSkipped = placement.configured == File::Broken;
    EXPECT_EQ(result.debugOutput.find("configured.json does not parse") != std::string::npos, configuredSkipped)
        << result.debugOutput;
}

INSTANTIATE_TEST_SUITE_P(Places, PropertyLoading, testing::ValuesIn(Placements),
                         [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

}  // namespace
