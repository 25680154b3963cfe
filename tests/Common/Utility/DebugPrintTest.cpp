#include "Common/Utility/DebugPrint.h"

#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The debugger gets one line: trailing white space goes, CR LF ends it, and the text is cut at 4093 characters. The
// returned length counts the CR LF.
TEST(DebugPrint, TheDebuggerGetsOneTrimmedLine)
{
    struct Case {
        std::string text;
        int length;
    };
    const Case cases[] = {
        {"line\n\n\n", 6},
        {"tabs and blanks \t\r\n\v\f ", 17},
        {"", 2},
        {std::string(5000, 'x'), 4095},
    };
    for (const Case& c : cases) EXPECT_EQ(tevra::DebugPrintToDebugger("%s", c.text.c_str()), c.length) << c.text;
}

// With a debug log file, every sink gets the formatted text as it is: a percent sign in it is not read as a format.
TEST(DebugPrint, TheLogFileGetsTheTextUnchanged)
{
    std::filesystem::path file = tests::ScratchDir() / "debug.txt";
    ASSERT_TRUE(tevra::SetDebugLogFile(file.string().c_str()));
    EXPECT_EQ(tevra::DebugPrint, tevra::DebugPrintToAll);
    tevra::DebugPrint("%d%% done\n\n", 50);
    tevra::DebugPrint("%s", "100%s sure");
    EXPECT_TRUE(tevra::SetDebugLogFile(nullptr));
    EXPECT_EQ(tevra::DebugPrint, tevra::DebugPrintToDebugger);
    EXPECT_EQ(tests::ReadText(file), "50% done\r\n\r\n100%s sure");

    EXPECT_FALSE(tevra::SetDebugLogFile((tests::ScratchDir() / "missing" / "debug.txt").string().c_str()));
    EXPECT_EQ(tevra::DebugPrint, tevra::DebugPrintToDebugger);
}

// The path is a property text, so UTF-8, whatever the process's ANSI code page.
TEST(DebugPrint, TheLogFilePathIsUtf8)
{
    std::filesystem::path file = tests::ScratchDir() / std::filesystem::path(u8"J\u00fcrgen \u4e16.txt");
    std::u8string utf8 = file.u8string();
    ASSERT_TRUE(tevra::SetDebugLogFile(reinterpret_cast<const char*>(utf8.c_str())));
    tevra::DebugPrint("here");
    EXPECT_TRUE(tevra::SetDebugLogFile(nullptr));
    EXPECT_EQ(tests::ReadText(file), "here");
}

}  // namespace
