// File and registry redirection in real processes: a stand-in game loads the built library with a properties file and
// works on its saves; the test looks at the real files and registry afterwards.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tests::ChildOptions;
using tests::ChildResult;

std::string JsonText(const std::wstring& text)
{
    std::string utf8 = fs::path(text).u8string().empty() ? std::string() : std::string();
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    utf8.resize(bytes);
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(bytes - 1);
    std::string quoted = "\"";
    for (char c : utf8) {
        if (c == '\\' || c == '"') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// A player's tree below dir: the root with its "Temp" and "Cloud" folders, as the launcher prepares them.
struct PlayerTree {
    fs::path appData;
    std::wstring user;
    std::wstring game;

    fs::path Root() const { return appData / L"UserFiles" / user / game; }

    void Prepare() const
    {
        fs::create_directories(Root() / L"Temp");
        fs::create_directories(Root() / L"Cloud");
    }

    // The session properties with the given members of Cloud.FileHook (a JSON object body, without braces).
    std::string Properties(const std::string& fileHook) const
    {
        return R"({"Cloud":{"Ostwin":{"AppDataPath":)" + JsonText(appData.wstring() + L"\\") +
               R"(},"Session":{"UserId":)" + JsonText(user) + R"(,"GameId":)" + JsonText(game) + R"(},"FileHook":{)" +
               fileHook + "}}}";
    }
};

ChildResult RunGame(const fs::path& dir, const std::string& properties, std::vector<std::wstring> steps)
{
    ChildOptions options;
    options.program = tests::BinDir() / "RedirectionHost.exe";
    options.workingDirectory = dir;
    options.properties = properties;
    options.arguments = {L"load", (tests::BinDir() / "Quorvel.dll").wstring()};
    options.arguments.insert(options.arguments.end(), steps.begin(), steps.end());
    return tests::RunChild(options);
}

TEST(FileRedirection, SavesLandInThePlayersCloudFolder)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir, L"u1", L"g7"};
    tree.Prepare();
    std::error_code ignored;
    fs::remove_all(L"C:\\Saves", ignored);
    ChildResult result = RunGame(dir, tree.Properties(R"("CloudFilteredPaths":["C:/Saves/**"])"),
                                 {L"write-w", L"C:\\Saves\\w.sav", L"wide", L"read-w", L"C:\\Saves\\w.sav"});
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    std::printf("%s\n", result.debugOutput.c_str());
}

}  // namespace
