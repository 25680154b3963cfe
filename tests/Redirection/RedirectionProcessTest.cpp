// File and registry redirection in real processes: a stand-in game loads the built library with a properties file and
// works on its saves; the test then looks at the real files and the real registry.

#include "Redirection/RedirectFolderHash.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tests::ChildOptions;
using tests::ChildResult;
using Steps = std::vector<std::wstring>;

constexpr const char* CSavesFolder = "1530198834273814923";  // the hashed folder of C:/Saves/**

std::string Utf8(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(bytes - 1);
    return utf8;
}

std::string JsonText(const std::wstring& text)
{
    std::string quoted = "\"";
    for (char c : Utf8(text)) {
        if (c == '\\' || c == '"') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// A player's tree: the root with its "Temp" and "Cloud" folders, as whoever starts the game prepares them.
struct PlayerTree {
    fs::path appData;
    std::wstring user = L"u1";
    std::wstring game = L"g7";

    fs::path Root() const { return appData / L"UserFiles" / user / game; }
    fs::path Cloud(const char* folder) const { return Root() / L"Cloud" / folder; }

    const PlayerTree& Prepare() const
    {
        fs::create_directories(Root() / L"Temp");
        fs::create_directories(Root() / L"Cloud");
        return *this;
    }

    // The session's properties with the given members of Cloud.FileHook (the inside of a JSON object).
    std::string Properties(const std::string& fileHook) const
    {
        return R"({"Cloud":{"Ostwin":{"AppDataPath":)" + JsonText(appData.wstring() + L"\\") +
               R"(},"Session":{"UserId":)" + JsonText(user) + R"(,"GameId":)" + JsonText(game) + R"(},"FileHook":{)" +
               fileHook + "}}}";
    }
};

// The stand-in game in dir: the steps before loading the library, then those after it.
ChildResult RunGame(const fs::path& dir, const std::string& properties, const Steps& after, const Steps& before = {})
{
    ChildOptions options;
    options.program = dir / "RedirectionHost.exe";
    if (!fs::exists(options.program)) fs::copy_file(tests::BinDir() / "RedirectionHost.exe", options.program);
    options.workingDirectory = dir;
    options.properties = properties;
    options.arguments = before;
    options.arguments.insert(options.arguments.end(), {L"load", (tests::BinDir() / "Quorvel.dll").wstring()});
    options.arguments.insert(options.arguments.end(), after.begin(), after.end());
    options.timeout = std::chrono::seconds(20);
    ChildResult result = tests::RunChild(options);
    EXPECT_FALSE(result.timedOut) << result.debugOutput;
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    return result;
}

// The debug lines that the game printed, without the library's own.
std::vector<std::string> Printed(const ChildResult& result, const std::string& prefix)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = result.debugOutput.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = result.debugOutput.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
}

std::wstring Under(const fs::path& dir, const wchar_t* name)
{
    return (dir / name).wstring();
}

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The names in a folder, as UTF-8.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(Utf8(entry.path().filename().wstring()));
    return names;
}

// The game's own folder below the copied host, and the hashed folder of its pattern "<EXEPATH>/game/**".
constexpr const char* GamePattern = R"("<EXEPATH>/game/**")";

std::string GameFolder()
{
    return std::to_string(tevra::RedirectFolderHash(L"<EXEPATH>\\game\\**"));
}

TEST(FileRedirection, SavesLandInThePlayersCloudFolderAndNowhereElse)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir};
    tree.Prepare();
    std::error_code ignored;
    fs::remove_all(L"C:\\Saves", ignored);
    const std::string properties = tree.Properties(R"("CloudFilteredPaths":["C:/Saves/**"])");
    ChildResult result =
        RunGame(dir, properties,
                {L"write-w", L"C:\\Saves\\w.sav", L"wide", L"write-a", L"C:\\Saves\\a.sav", L"ansi", L"fopen",
                 L"C:/Saves/f.sav", L"stream", L"read-w", L"C:\\Saves\\a.sav", L"read-a", L"C:\\Saves\\f.sav",
                 L"read-w", L"C:\\saves\\W.SAV", L"write-w", Under(dir, L"outside.txt"), L"plain"});
    EXPECT_EQ(Printed(result, "read"), (std::vector<std::string>{"read ansi", "read stream", "read wide"}));

    EXPECT_FALSE(fs::exists(L"C:\\Saves"));
    EXPECT_EQ(tests::ReadText(tree.Cloud(CSavesFolder) / L"w.sav"), "wide");
    EXPECT_EQ(tests::ReadText(tree.Cloud(CSavesFolder) / L"a.sav"), "ansi");
    EXPECT_EQ(tests::ReadText(tree.Cloud(CSavesFolder) / L"f.sav"), "stream");
    EXPECT_EQ(tests::ReadText(dir / L"outside.txt"), "plain");
    EXPECT_EQ(tests::ReadText(tree.Root() / L"Cloud" / L"hashes.txt"), "1530198834273814923 => C:/Saves/**\r\n");
    EXPECT_EQ(tests::ReadText(tree.Root() / L"ok"), "ok");
    EXPECT_FALSE(fs::exists(tree.Root() / L"lock"));

    // Another player of the same game sees none of it.
    PlayerTree other{dir, L"u2"};
    other.Prepare();
    ChildResult second = RunGame(dir, other.Properties(R"("CloudFilteredPaths":["C:/Saves/**"])"),
                                 {L"read-w", L"C:\\Saves\\w.sav", L"find-w", L"C:\\Saves\\*"});
    EXPECT_EQ(Printed(second, "read"), std::vector<std::string>{"read error 2"});
    EXPECT_EQ(Printed(second, "found"), std::vector<std::string>{"found end"});
    EXPECT_TRUE(fs::is_directory(other.Cloud(CSavesFolder)));
}

// Every file function in both forms, for a player whose root holds characters that the ANSI code page cannot carry.
TEST(FileRedirection, BothCharacterFormsWorkUnderARootOutsideTheCodePage)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir, L"\u0438\u0433\u0440\u043e\u043a"};
    tree.Prepare();
    tests::WriteText(dir / L"source.txt", "source");
    const fs::path game = dir / L"game";
    Steps steps;
    for (const wchar_t* form : {L"w", L"a"}) {
        auto save = [&](const wchar_t* name) { return (game / (std::wstring(form) + name)).wstring(); };
        auto step = [&](const wchar_t* name) { return std::wstring(name) + L"-" + form; };
        steps.insert(
            steps.end(),
            {step(L"write"),   save(L"1.sav"), L"one",         step(L"copy"),  save(L"1.sav"),   save(L"2.sav"),
             step(L"move"),    save(L"2.sav"), save(L"3.sav"), step(L"write"), save(L"4.sav"),   L"four",
             step(L"replace"), save(L"3.sav"), save(L"4.sav"), step(L"mkdir"), save(L"dir"),     step(L"attributes"),
             save(L"dir"),     step(L"rmdir"), save(L"dir"),   step(L"write"), save(L"5.sav"),   L"five",
             step(L"delete"),  save(L"5.sav"), step(L"find"),  save(L"*"),     step(L"find-ex"), save(L"*")});
    }
    // A copy's progress routine is the game's own code: a save that it writes is redirected as usual.
    steps.insert(steps.end(), {L"copy-progress", Under(dir, L"source.txt"), Under(game, L"progress.sav"),
                               Under(game, L"written.sav")});
    steps.insert(steps.end(), {L"copy-w", Under(dir, L"source.txt"), Under(game, L"copied.sav"), L"write-a",
                               Under(game, L"\u00e9.sav"), L"accent", L"read-w", Under(game, L"\u00e9.sav")});
    ChildResult result =
        RunGame(dir, tree.Properties(std::string(R"("CloudFilteredPaths":[)") + GamePattern + "]"), steps);

    for (const char* step : {"copy", "move", "replace", "mkdir", "rmdir", "delete"}) {
        for (const std::string& line : Printed(result, step))
            EXPECT_TRUE(line.find(" 1 ") != std::string::npos) << line;
    }
    EXPECT_EQ(Printed(result, "attributes"), (std::vector<std::string>{"attributes 10", "attributes 10"}));
    // FindFirstFile and FindFirstFileEx in each form, each listing its two saves.
    std::vector<std::string> listed;
    for (const char* name : {"a1.sav", "a3.sav", "w1.sav", "w3.sav"})
        listed.insert(listed.end(), 2, "found " + std::string(name));
    listed.insert(listed.end(), 4, "found end");
    EXPECT_EQ(Sorted(Printed(result, "found")), Sorted(listed));
    EXPECT_EQ(Printed(result, "read"), std::vector<std::string>{"read accent"});

    const fs::path saves = tree.Cloud(GameFolder().c_str());
    // Wine's CopyFileExW calls no progress routine; where one runs, its save is among the player's.
    const std::vector<std::string> copied = Printed(result, "copy-progress");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_TRUE(copied[0].starts_with("copy-progress 1 ")) << copied[0];
    std::set<std::string> names = {"a1.sav", "a3.sav", "copied.sav",       "progress.sav",
                                   "w1.sav", "w3.sav", Utf8(L"\u00e9.sav")};
    if (copied[0] == "copy-progress 1 1") names.insert("written.sav");
    EXPECT_EQ(Names(saves), names);
    EXPECT_EQ(tests::ReadText(saves / L"w3.sav"), "four");
    EXPECT_EQ(tests::ReadText(saves / L"a3.sav"), "four");
    EXPECT_EQ(tests::ReadText(saves / L"copied.sav"), "source");
    EXPECT_FALSE(fs::exists(game));
}

// "lock" exists from the first open of a save to its last close, whatever else the game opens and closes, and the
// replacements leave the last error as the system does.
TEST(FileRedirection, LockMarkerFollowsTheOpenSaves)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir};
    tree.Prepare();
    fs::create_directories(dir / L"raw");
    const fs::path game = dir / L"game";
    const std::wstring lock = (tree.Root() / L"lock").wstring();
    ChildResult result = RunGame(
        dir,
        tree.Properties(
            std::string(R"("CloudFilteredPaths":[)") + GamePattern +
            R"(],"TempFilteredPaths":["<EXEPATH>/temp/**"],"RawFilteredPaths":[{"FilteredPath":"<EXEPATH>/rawgame/*","DestinationPath":"<EXEPATH>/raw/"}])"),
        {L"read-w",
         lock,  // 1: nothing open yet
         L"open",
         Under(game, L"one.sav"),  // a new save: the system's last error is 0
         L"read-w",
         lock,  // 2
         L"open",
         Under(game, L"two.sav"),
         L"close",  // the system leaves the last error alone
         L"read-w",
         lock,  // 3: one save still open
         L"close",
         L"read-w",
         lock,  // 4: all closed
         L"open",
         Under(game, L"one.sav"),  // an existing save: ERROR_ALREADY_EXISTS
         L"close",
         L"open-kind",
         Under(game, L"missing\\x.sav"),
         L"3",  // fails: counted nowhere
         L"open",
         Under(dir, L"temp\\t.tmp"),
         L"open",
         Under(dir, L"rawgame\\r.sav"),
         L"open",
         Under(dir, L"outside.txt"),
         L"read-w",
         lock,  // 5: none of those is a save
         L"close",
         L"close",
         L"close",
         L"close-event",
         L"null-names"});
    EXPECT_EQ(Printed(result, "read"),
              (std::vector<std::string>{"read error 2", "read lock", "read lock", "read error 2", "read error 2"}));
    EXPECT_EQ(Printed(result, "open"), (std::vector<std::string>{"open 0", "open 0", "open 183", "open-kind 0 3",
                                                                 "open 0", "open 0", "open 0"}));
    EXPECT_EQ(Printed(result, "close"),
              (std::vector<std::string>{"close 1 1234", "close 1 1234", "close 1 1234", "close 1 1234", "close 1 1234",
                                        "close 1 1234", "close-event 1 1234", "close-invalid 0 6"}));
    const std::vector<std::string> nulls = Printed(result, "null");
    ASSERT_EQ(nulls.size(), 2u);
    EXPECT_TRUE(nulls[0].starts_with("null 0 ")) << nulls[0];
    EXPECT_EQ(nulls[0], nulls[1]);
    EXPECT_TRUE(fs::exists(dir / L"raw" / L"r.sav"));
    EXPECT_EQ(Names(tree.Root() / L"Temp"),
              (std::set<std::string>{std::to_string(tevra::RedirectFolderHash(L"<EXEPATH>\\temp\\**")), "hashes.txt"}));
    EXPECT_EQ(tests::ReadText(tree.Root() / L"ok"), "ok");
    EXPECT_FALSE(fs::exists(tree.Root() / L"lock"));

    // A game that ends with a save open leaves "lock" behind; detach still writes "ok".
    fs::remove(tree.Root() / L"ok");
    RunGame(dir, tree.Properties(std::string(R"("CloudFilteredPaths":[)") + GamePattern + "]"),
            {L"open", Under(game, L"one.sav"), L"exit", L"0"});
    EXPECT_EQ(tests::ReadText(tree.Root() / L"lock"), "lock");
    EXPECT_EQ(tests::ReadText(tree.Root() / L"ok"), "ok");
}

// Threads that mix the C runtime's streams, CreateFileW and CloseHandle all finish, also when a pattern covers the
// player's own root: the markers are written past the replacements, so they neither wait on a stream's lock nor move.
TEST(FileRedirection, ThreadsFinishWhenAPatternCoversTheRoot)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir};
    tree.Prepare();
    ChildResult result =
        RunGame(dir, tree.Properties(R"("CloudFilteredPaths":["<EXEPATH>/**"])"),
                {L"mkdir-w", Under(dir, L"game"), L"threads", L"8", Under(dir, L"game"), L"copy-w",
                 Under(dir, L"game\\t0.sav"), Under(dir, L"game\\copy.sav"), L"find-a", Under(dir, L"game\\copy*")});
    EXPECT_EQ(Printed(result, "threads"), std::vector<std::string>{"threads done"});
    // The system's CopyFileW and FindFirstFileA call other replaced functions with paths already redirected, which
    // this pattern would move once more.
    ASSERT_EQ(Printed(result, "copy-w").size(), 1u);
    EXPECT_TRUE(Printed(result, "copy-w")[0].starts_with("copy-w 1 "));
    EXPECT_EQ(Printed(result, "found"), (std::vector<std::string>{"found copy.sav", "found end"}));
    const fs::path saves = tree.Cloud(std::to_string(tevra::RedirectFolderHash(L"<EXEPATH>\\**")).c_str());
    EXPECT_EQ(Names(saves / L"game").size(), 9u);
    EXPECT_FALSE(fs::exists(dir / L"game"));
    EXPECT_EQ(tests::ReadText(tree.Root() / L"ok"), "ok");
    EXPECT_FALSE(fs::exists(tree.Root() / L"lock"));
    EXPECT_FALSE(fs::exists(saves / L"UserFiles"));
}

// Raw rules come before the hashed ones, with their variables replaced; without a user id they still work, with
// "unknown" for <USERID>, while the hashed rules and the markers need a root.
TEST(FileRedirection, RawRulesGoFirstAndNeedNoRoot)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir};
    tree.Prepare();
    fs::create_directories(dir / L"raw" / L"u1");
    fs::create_directories(dir / L"raw" / L"unknown");
    const std::string lists =
        std::string(
            R"("RawFilteredPaths":[{"FilteredPath":"<EXEPATH>/game/*.sav","DestinationPath":"<EXEPATH>/raw/<USERID>/"},{"DestinationPath":"<EXEPATH>/all/"}],"CloudFilteredPaths":[)") +
        GamePattern + "]";
    RunGame(
        dir, tree.Properties(lists),
        {L"write-w", Under(dir, L"game\\first.sav"), L"raw", L"write-w", Under(dir, L"game\\second.txt"), L"cloud"});
    EXPECT_EQ(tests::ReadText(dir / L"raw" / L"u1" / L"first.sav"), "raw");
    EXPECT_EQ(tests::ReadText(tree.Cloud(GameFolder().c_str()) / L"second.txt"), "cloud");

    std::string withoutUser = tree.Properties(lists);
    withoutUser.replace(withoutUser.find(R"("UserId":"u1",)"), std::string(R"("UserId":"u1",)").size(), "");
    fs::remove(tree.Root() / L"ok");
    RunGame(dir, withoutUser, {L"write-w", Under(dir, L"game\\third.sav"), L"raw"});
    EXPECT_EQ(tests::ReadText(dir / L"raw" / L"unknown" / L"third.sav"), "raw");
    EXPECT_FALSE(fs::exists(tree.Root() / L"ok"));
}

// Without any list nothing is replaced and detach writes no "ok"; a configured list whose folder is missing turns
// the replacements on all the same, and every path passes unchanged.
TEST(FileRedirection, ListsDecideWhetherTheReplacementsGoIn)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir};
    fs::create_directories(tree.Root() / L"Temp");
    struct Case {
        std::string lists;
        bool ok;
    } cases[] = {{"", false},
                 {std::string(R"("CloudFilteredPaths":[42,true],"TempFilteredPaths":[])"), false},
                 {std::string(R"("CloudFilteredPaths":[)") + GamePattern + "]", true}};
    for (const Case& c : cases) {
        fs::remove(tree.Root() / L"ok");
        fs::remove_all(dir / L"game");
        fs::create_directories(dir / L"game");
        RunGame(dir, tree.Properties(c.lists), {L"write-w", Under(dir, L"game\\plain.sav"), L"plain"});
        EXPECT_EQ(tests::ReadText(dir / L"game" / L"plain.sav"), "plain") << c.lists;
        EXPECT_EQ(fs::exists(tree.Root() / L"ok"), c.ok) << c.lists;
    }
}

std::wstring ReadRegistryText(HKEY root, const std::wstring& subkey, const wchar_t* name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(root, subkey.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"-";
    return text;
}

// A key below the real HKEY_CURRENT_USER for one test, removed before and after it.
struct ScratchKey {
    std::wstring path;
    explicit ScratchKey(std::wstring name) : path(L"Software\\QuorvelTests\\" + std::move(name)) { Remove(); }
    ~ScratchKey() { Remove(); }
    void Remove() const { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
};

// The game's HKEY_CURRENT_USER is the hive below the root. Wine's own RegLoadAppKeyW hands out a dead key, so the
// stand-in game first replaces it with one that records the file and answers with a real key.
TEST(RegistryRedirection, TheHiveStandsInForTheCurrentUser)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree tree{dir};
    tree.Prepare();
    ScratchKey hive(L"Hive");
    ScratchKey game(L"HiveGame");
    const std::wstring versionKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
    ChildResult result = RunGame(
        dir, tree.Properties(""),
        {L"reg-set", L"HKCU",      game.path,  L"Level",      L"7",       L"reg-get",        L"HKCU",
         game.path,  L"Level",     L"reg-get", L"HKLM",       versionKey, L"CurrentVersion", L"reg-current-user",
         L"reg-set", L"HKCU",      game.path,  L"AfterClose", L"8",       L"reg-get",        L"HKCU",
         game.path,  L"AfterClose"},
        {L"hive-stand-in", hive.path});
    EXPECT_EQ(Printed(result, "hive-path"),
              std::vector<std::string>{"hive-path " + Utf8((tree.Root() / L"Cloud" / L"hkcu.hive").wstring())});
    EXPECT_EQ(Printed(result, "value"),
              (std::vector<std::string>{
                  "value 7", "value " + Utf8(ReadRegistryText(HKEY_LOCAL_MACHINE, versionKey, L"CurrentVersion")),
                  "value 8"}));
    EXPECT_EQ(Printed(result, "closed"), std::vector<std::string>{"closed 0"});
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, hive.path + L"\\" + game.path, L"Level"), L"7");
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, hive.path + L"\\" + game.path, L"AfterClose"), L"8");
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, game.path, L"Level"), L"-");
}

// Without a root, or with a hive that does not answer, the game works on the real HKEY_CURRENT_USER.
TEST(RegistryRedirection, WithoutAHiveTheRealRegistryIsUsed)
{
    fs::path dir = tests::ScratchDir();
    PlayerTree withRoot{dir};
    withRoot.Prepare();
    PlayerTree withoutRoot{dir, L"u1", L""};
    ScratchKey hive(L"UnusedHive");
    ScratchKey game(L"RealGame");
    struct Case {
        std::string properties;
        Steps before;
        const char* printed;
    } cases[] = {{withRoot.Properties(""), {}, "The registry hive "},
                 {withoutRoot.Properties(""), {L"hive-stand-in", hive.path}, nullptr}};
    for (const Case& c : cases) {
        game.Remove();
        ChildResult result = RunGame(dir, c.properties, {L"reg-set", L"HKCU", game.path, L"Level", L"5"}, c.before);
        EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, game.path, L"Level"), L"5") << c.properties;
        EXPECT_TRUE(Printed(result, "hive-path").empty()) << c.properties;
        if (c.printed) {
            EXPECT_EQ(Printed(result, c.printed).size(), 1u) << result.debugOutput;
        }
    }
}

}  // namespace
