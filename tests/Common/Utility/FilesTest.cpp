/*
 * Checks the file helpers against real files and folders in a scratch directory: reading a whole
 * file, creating a folder path, and finding the last separator in a path. Strings handed in for
 * output start with old content, so a call that leaves it in place is caught.
 */
#include "Common/Utility/Files.h"

#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ReadFileToString, ReadsInTextModeAndPadsWithZeroBytes)
{
    // The result keeps the size on disk: "a\r\nb\r\n" is 6 bytes, reads as 4 characters and gets 2
    // zero bytes. The expected strings need an explicit length, or they would end at the first
    // zero byte.
    struct Case {
        std::string onDisk;
        std::string read;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\r\nb\r\n", std::string("a\nb\n\0\0", 6)},  // one zero byte for each CR that text mode dropped
        {"{\"x\": 1}\r\n\r\n\r\n", std::string("{\"x\": 1}\n\n\n\0\0\0", 14)},
        {std::string("bin\0ary", 7), std::string("bin\0ary", 7)},
    };
    std::filesystem::path dir = tests::ScratchDir();
    int index = 0;
    for (const Case& c : cases) {
        std::filesystem::path file = dir / ("case" + std::to_string(index++) + ".txt");
        tests::WriteText(file, c.onDisk);
        std::string out = "stale";
        ASSERT_TRUE(tevra::ReadFileToString(file.string().c_str(), out)) << index;
        EXPECT_EQ(out, c.read) << index;
    }
}

TEST(ReadFileToString, FailsWithoutAFile)
{
    std::filesystem::path dir = tests::ScratchDir();
    std::string out = "stale";
    EXPECT_FALSE(tevra::ReadFileToString((dir / "missing.json").string().c_str(), out));
    // A failed read must also clear the output, so the caller cannot take old text for the file's.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(tevra::ReadFileToString(dir.string().c_str(), out));  // a folder is not a file
    EXPECT_FALSE(tevra::ReadFileToString(nullptr, out));
}

TEST(CreateDirectories, IsTrueWheneverTheFolderExistsAfterwards)
{
    std::filesystem::path dir = tests::ScratchDir();
    tests::WriteText(dir / "file", "x");
    struct Case {
        std::wstring path;
        bool result;
    };
    // The rows share one folder and run in order: the second finds what the first created, and the
    // last two meet the regular file written above.
    const Case cases[] = {
        {L"a\\b\\c", true},   {L"a\\b\\c", true},                          // already there
        {L"d\\e\\f\\", true}, {L"g/h/i/", true},       {L"j\\\\k", true},  // a doubled separator
        {L"file", false},     {L"file\\below", false},
    };
    for (const Case& c : cases) {
        std::wstring path = dir.wstring() + L"\\" + c.path;
        EXPECT_EQ(tevra::CreateDirectories(path), c.result) << std::filesystem::path(c.path).string();
        EXPECT_EQ(std::filesystem::is_directory(path), c.result);
    }
    EXPECT_FALSE(tevra::CreateDirectories(L""));
}

TEST(FindLastPathSeparator, FindsEitherSlash)
{
    // No separator gives npos, not 0, so a caller must test for it before cutting the path. In
    // "a\b/c" the later slash, at index 3, wins over the backslash at 1.
    EXPECT_EQ(tevra::FindLastPathSeparator(L""), std::wstring::npos);
    EXPECT_EQ(tevra::FindLastPathSeparator(L"name.txt"), std::wstring::npos);
    EXPECT_EQ(tevra::FindLastPathSeparator(L"a\\b/c"), 3u);
    EXPECT_EQ(tevra::FindLastPathSeparator(L"a/b\\c"), 3u);
    EXPECT_EQ(tevra::FindLastPathSeparator(L"C:\\"), 2u);
}

}  // namespace
