// The path rules as tables: matching, resolution, the folder hash, the path variables and the ids of the root. All of
// it is free of windows.h; the system's full-path function is replaced by a small fake.

#include "Redirection/PathPattern.h"
#include "Redirection/PathRedirection.h"
#include "Redirection/PathVariables.h"
#include "Redirection/RedirectFolderHash.h"
#include "Redirection/UserFilesRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tevra::RedirectedPath;
using tevra::RedirectionKind;
using tevra::RedirectionRule;

// Relative paths are taken against C:\Cur; an empty path has no full form.
bool FakeFullPath(const std::wstring& path, std::wstring& full)
{
    if (path.empty()) return false;
    bool absolute = (path.size() >= 2 && path[1] == L':') || path.starts_with(L"\\\\");
    full = absolute ? path : L"C:\\Cur\\" + path;
    return true;
}

constexpr const wchar_t* Unchanged = nullptr;

struct ResolveCase {
    const wchar_t* pattern;
    const wchar_t* path;
    const wchar_t* expected;  // Unchanged: no rule matched
};

std::wstring Describe(const ResolveCase& c)
{
    return std::wstring(L"pattern ") + c.pattern + L", path " + c.path;
}

void ExpectResolved(const std::vector<RedirectionRule>& rules, const ResolveCase& c)
{
    RedirectedPath out;
    bool redirected = tevra::RedirectPath(c.path, rules, FakeFullPath, out);
    const std::wstring description = Describe(c);
    const std::string where(description.begin(), description.end());
    if (!c.expected) {
        EXPECT_FALSE(redirected) << where << " went to " << std::string(out.path.begin(), out.path.end());
        return;
    }
    ASSERT_TRUE(redirected) << where;
    EXPECT_EQ(out.path, c.expected) << where;
    EXPECT_EQ(out.kind, rules.front().kind) << where;
}

TEST(PathRules, ResolveAgainstOneHashedRule)
{
    const ResolveCase cases[] = {
        {L"C:\\Saves\\**", L"C:\\Saves\\slot1\\game.sav", L"D:\\UF\\Cloud\\123\\slot1\\game.sav"},
        {L"C:\\Saves\\**", L"C:\\Saves", Unchanged},  // the folder itself is not redirected
        {L"C:\\Saves\\**", L"C:\\Saves\\", L"D:\\UF\\Cloud\\123\\"},
        {L"C:\\Saves\\**", L"C:\\Saves\\*", L"D:\\UF\\Cloud\\123\\*"},
        {L"C:\\Saves\\**", L"C:/Saves/a.sav", L"D:\\UF\\Cloud\\123\\a.sav"},
        {L"C:\\Saves\\**", L"\\\\?\\C:\\Saves\\a.sav", L"D:\\UF\\Cloud\\123\\a.sav"},
        {L"C:\\Saves\\**", L"C:\\Other\\a.sav", Unchanged},
        {L"C:\\Saves\\**", L"\\\\?\\C:\\Other\\a.sav", Unchanged},
        {L"C:\\Saves\\**", L"", Unchanged},  // no full path
        {L"C:\\Saves\\*", L"c:\\saves\\game.sav", L"D:\\UF\\Cloud\\123\\game.sav"},
        {L"C:\\Saves\\save*", L"C:\\Saves\\save01.dat", L"D:\\UF\\Cloud\\123\\01.dat"},
        {L"C:\\Save*\\x.sav", L"C:\\Saves1\\x.sav", L"D:\\UF\\Cloud\\123\\s1\\x.sav"},
        {L"C:\\Saves\\?.sav", L"C:\\Saves\\ab.sav", Unchanged},
        // A pattern that covers the whole name keeps the name.
        {L"C:\\Saves\\*.sav", L"C:\\Saves\\game.sav", L"D:\\UF\\Cloud\\123\\game.sav"},
        {L"C:\\Saves\\*.*", L"C:\\Saves\\readme", L"D:\\UF\\Cloud\\123\\readme"},
        {L"C:\\Saves\\*.*", L"C:\\Saves\\a.sav", L"D:\\UF\\Cloud\\123\\sav"},  // the trailing '*' decides
        {L"C:\\Saves\\**\\*.sav", L"C:\\Saves\\a\\c.sav", L"D:\\UF\\Cloud\\123\\a\\c.sav"},
        {L"C:\\Saves\\**\\*.sav", L"C:\\Saves\\a\\b\\c.sav", L"D:\\UF\\Cloud\\123\\a\\b\\c.sav"},
        {L"C:\\Saves\\**\\*.sav", L"C:\\Saves\\a\\b\\c\\d.sav", Unchanged},
        {L"C:\\Saves\\**\\*.sav", L"C:\\Saves\\c.sav", Unchanged},
        // Relative names with streams or '#' are left alone; absolute ones are not.
        {L"C:\\Cur\\**", L"save#1.dat", Unchanged},
        {L"C:\\Cur\\**", L"data:stream", Unchanged},
        {L"C:\\Cur\\**", L"save1.dat", L"D:\\UF\\Cloud\\123\\save1.dat"},
        {L"C:\\Games\\**", L"C:\\Games\\#1\\save.dat", L"D:\\UF\\Cloud\\123\\#1\\save.dat"},
        // A pattern that begins with '\' must match as a whole, and then the whole path is the rest.
        {L"\\\\srv\\share\\**", L"\\\\srv\\share\\x.sav", L"D:\\UF\\Cloud\\123\\\\\\srv\\share\\x.sav"},
        {L"\\\\srv\\share\\**", L"\\\\other\\share\\x.sav", Unchanged},
        {L"\\\\srv\\share\\**", L"\\\\.\\pipe\\game", Unchanged},
        {L"\\\\srv\\share\\**", L"\\\\?\\UNC\\srv\\share\\x.sav", L"D:\\UF\\Cloud\\123\\\\\\srv\\share\\x.sav"},
        {L"\\My Games\\**", L"\\\\srv\\My Games\\x.sav", Unchanged},  // a known folder that was not found
        {L"", L"\\\\srv\\x.sav", Unchanged},
        {L"", L"C:\\x.sav", Unchanged},
        // Prefixed paths without a drive name volumes or devices, never a save.
        {L"**", L"\\\\?\\Volume{0a1b}\\x.sav", Unchanged},
    };
    for (const ResolveCase& c : cases) {
        ExpectResolved({{c.pattern, RedirectionKind::Cloud, L"D:\\UF\\Cloud\\123\\"}}, c);
    }
}

TEST(PathRules, RawDestinationsAreUsedAsWritten)
{
    // No separator is added: a destination meant as a folder ends in '\'. Without one, an empty rest stays empty.
    ExpectResolved({{L"C:\\Saves\\*", RedirectionKind::Raw, L"D:\\Saves"}},
                   {L"C:\\Saves\\*", L"C:\\Saves\\a.sav", L"D:\\Savesa.sav"});
    ExpectResolved({{L"C:\\Saves\\*.sav", RedirectionKind::Raw, L"D:\\One.sav"}},
                   {L"C:\\Saves\\*.sav", L"C:\\Saves\\a.sav", L"D:\\One.sav"});
}

TEST(PathRules, FirstMatchingRuleWins)
{
    std::vector<RedirectionRule> rules = {
        {L"C:\\Other\\**", RedirectionKind::Raw, L"D:\\Other\\"},
        {L"C:\\Saves\\**", RedirectionKind::Raw, L"D:\\Raw\\"},
        {L"C:\\Saves\\**", RedirectionKind::Cloud, L"D:\\Cloud\\"},
    };
    RedirectedPath out;
    ASSERT_TRUE(tevra::RedirectPath(L"C:\\Saves\\a.sav", rules, FakeFullPath, out));
    EXPECT_EQ(out.path, L"D:\\Raw\\a.sav");
    EXPECT_EQ(out.kind, RedirectionKind::Raw);
    EXPECT_FALSE(tevra::RedirectPath(L"C:\\Saves\\a.sav", {}, FakeFullPath, out));
}

TEST(PathRules, LongResultsGetThePrefix)
{
    const std::wstring destination = L"D:\\UF\\";  // 6 characters
    std::vector<RedirectionRule> rules = {{L"C:\\S\\**", RedirectionKind::Cloud, destination},
                                          {L"\\\\nas\\in\\**", RedirectionKind::Raw, L"\\\\nas\\out\\"}};
    for (size_t length : {258u, 259u}) {
        std::wstring name(length - destination.size(), L'n');
        RedirectedPath out;
        ASSERT_TRUE(tevra::RedirectPath(L"C:\\S\\" + name, rules, FakeFullPath, out));
        std::wstring expected = length == 259 ? L"\\\\?\\" : L"";
        expected += destination;
        expected += name;
        EXPECT_EQ(out.path, expected) << length;
    }
    // A long UNC result is prefixed as UNC; with the whole path as the rest, it still names the server's share.
    std::wstring name(300, L'u');
    RedirectedPath out;
    ASSERT_TRUE(tevra::RedirectPath(L"\\\\nas\\in\\" + name, rules, FakeFullPath, out));
    EXPECT_EQ(out.path, L"\\\\?\\UNC\\nas\\out\\\\\\nas\\in\\" + name);
}

TEST(PathRules, DeepPatternsEndInTimeOrNeverMatch)
{
    // Twenty "**" with more behind them: remembering failed pairs keeps this from trying 2^20 ways.
    std::wstring pattern = L"C:";
    for (int i = 0; i < 20; ++i) pattern += L"\\**";
    pattern += L"\\*.sav";
    std::wstring path = L"C:";
    for (int i = 0; i < 30; ++i) path += L"\\d";
    EXPECT_FALSE(tevra::MatchPathPattern(path + L"\\x.txt", pattern));
    EXPECT_TRUE(tevra::MatchPathPattern(L"C:\\a\\b\\c\\x.sav", L"C:\\**\\**\\*.sav"));
    EXPECT_FALSE(tevra::MatchPathPattern(std::wstring(L"C:\\") + std::wstring(3000, L'a'), L"C:\\*a*a*a*a*a*a*a*a*b"));

    std::wstring tooDeep = L"C:";
    for (size_t i = 1; i < tevra::MaxPatternComponents; ++i) tooDeep += L"\\*";
    EXPECT_TRUE(tevra::MatchPathPattern(tooDeep, tooDeep));
    EXPECT_FALSE(tevra::MatchPathPattern(tooDeep + L"\\x", tooDeep + L"\\x"));
}

TEST(PathRules, FolderHashNamesStayAsStored)
{
    struct Case {
        const wchar_t* pattern;
        uint64_t hash;
    } cases[] = {
        {L"", 342587722461381408ull},
        {L"abc", 342587718828657081ull},
        {L"C:\\Saves\\**", 1530198834273814923ull},
        {L"abcd", 10992166017978321586ull},
        {L"abXY", 10992166017978321586ull},  // only the first half of the bytes counts
        {L"<Documents>\\My Games\\Foo\\**", 5452187518254488852ull},
        {L"<Documents>\\My Games\\Bar\\**", 5452187518254488852ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tevra::RedirectFolderHash(c.pattern), c.hash)
            << std::string(c.pattern, c.pattern + wcslen(c.pattern));
    }
    EXPECT_EQ(tevra::RedirectFolderHash(tevra::ToBackslashes(L"C:/Saves/**")), 1530198834273814923ull);
}

TEST(PathRules, VariablesApplyInOrderAndOnce)
{
    tevra::PathVariables variables = {
        {L"<USERID>", L"id<USERID><USERNAME>"},
        {L"<USERNAME>", L"name"},
        {L"<Documents>", L"C:\\Docs"},
    };
    EXPECT_EQ(tevra::ReplacePathVariables(L"<Documents>/x/<USERID>/<USERID>", variables),
              L"C:\\Docs/x/id<USERID>name/id<USERID>name");
    EXPECT_EQ(tevra::ReplacePathVariables(L"<documents>\\<EXEPATH>", variables), L"<documents>\\<EXEPATH>");
}

TEST(PathRules, IdsThatLeaveTheirFolderAreNotUsed)
{
    for (const char* id : {"u1", "a\\b", "...", "a..b", "..x"}) EXPECT_TRUE(tevra::IsUsableFolderId(id)) << id;
    for (const char* id : {"", "..", "..\\u2", "a/../b", "a\\.."}) EXPECT_FALSE(tevra::IsUsableFolderId(id)) << id;
}

}  // namespace
