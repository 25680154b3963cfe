/*
 * Checks the text helpers: printf-style formatting, number and bitrate formatting, ASCII
 * lower-casing, and conversion between UTF-8 and UTF-16. The helpers fill a string given by the
 * caller, and most tests read the result through the value the call returns.
 */
#include "Common/Utility/Strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

using tevra::FormatBitrate;
using tevra::FormatString;

TEST(FormatString, KeepsTextOfAnyLengthWhole)
{
    // Around the stack buffer's edge and far beyond it; out's earlier content never survives.
    for (size_t length : {size_t{0}, size_t{1023}, size_t{1024}, size_t{5000}}) {
        std::string payload(length, 'x');
        std::string out = "stale";
        // The number after the payload shows that text behind a long argument is kept too.
        FormatString(out, "%s|%d", payload.c_str(), 42);
        EXPECT_EQ(out, payload + "|42") << length;
    }
}

TEST(FormatBitrate, StepsUpOnlyWhenTheQuotientExceedsOne)
{
    struct Case {
        double bits;
        const char* text;
    };
    // The value is divided by 1024 as long as the quotient is above 1. 1048577 passes twice,
    // giving just over 1 and so "1.00 Mbps". A negative value never passes, so it stays in bps.
    const Case cases[] = {
        {0.0, "0.00 bps"},
        {1023.0, "1023.00 bps"},
        {1024.0, "1024.00 bps"},  // the quotient 1.0 is not above 1.0
        {1536.0, "1.50 Kbps"},
        {1048577.0, "1.00 Mbps"},
        {1.5 * std::ldexp(1.0, 30), "1.50 Gbps"},
        {std::ldexp(1.0, 70), "1024.00 Ebps"},
        {std::ldexp(1.0, 80), "1048576.00 Ebps"},  // nothing beyond the largest unit
        {-2048.0, "-2048.00 bps"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(FormatBitrate(out, c.bits), c.text) << c.bits;
    }
}

TEST(FormatUInt64, WritesPlainDigits)
{
    std::string out;
    EXPECT_EQ(tevra::FormatUInt64(out, 0), "0");
    EXPECT_EQ(tevra::FormatUInt64(out, 1234567), "1234567");
    // The largest value has 20 digits and would come out negative if it were formatted as signed.
    EXPECT_EQ(tevra::FormatUInt64(out, UINT64_MAX), "18446744073709551615");
}

// Six significant digits as "%g" gives them, with '.' even where the process's locale would write ','.
TEST(FormatFloat, WritesWhatPrintfGWouldInTheClassicLocale)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {30.0f, "30"},
        {12.5f, "12.5"},
        {1.0f / 3, "0.333333"},
        {1048576.0f, "1.04858e+06"},
        {0.00001f, "1e-05"},
        {-2.25f, "-2.25"},
        {123456.0f, "123456"},
    };
    // The locale belongs to the whole process, so it is set back after the loop. The loop uses
    // EXPECT, because a failing ASSERT would return before that. If the system does not know the
    // name, setlocale changes nothing.
    std::setlocale(LC_NUMERIC, "German");
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(tevra::FormatFloat(out, c.value), c.text) << c.text;
    }
    std::setlocale(LC_NUMERIC, "C");
}

TEST(ToLowerCopy, ChangesOnlyAsciiCapitals)
{
    std::string out;
    // The characters @ [ ` { are the direct neighbours of A, Z, a and z, so a range that is off by
    // one shows up. The bytes above 0x7F are UTF-8 letters and must stay as they are.
    EXPECT_EQ(tevra::ToLowerCopy(out, "AZaz@[`{09 \xC3\x84\xC3\xA4"), "azaz@[`{09 \xC3\x84\xC3\xA4");
}

TEST(TextConversion, RoundTripsAndReplacesWhatIsInvalid)
{
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    const Case cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"h\xC3\xA9llo \xE2\x82\xAC", L"h\u00E9llo \u20AC"},
        {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // one character outside the basic plane: a surrogate pair
    };
    for (const Case& c : cases) {
        std::wstring wide;
        std::string utf8;
        EXPECT_EQ(tevra::Utf8ToWide(wide, c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(tevra::WideToUtf8(utf8, c.wide), c.utf8) << c.utf8;
    }

    std::wstring wide = L"stale";
    // An invalid byte becomes one U+FFFD and the text around it is kept. In the other direction
    // the same character is written as EF BF BD.
    EXPECT_EQ(tevra::Utf8ToWide(wide, std::string("a\xFFz")), L"a\uFFFDz");
    EXPECT_EQ(tevra::Utf8ToWide(wide, std::string("ab\0cd", 5)), L"ab");  // the text ends at its terminator
    std::string utf8 = "stale";
    EXPECT_EQ(tevra::WideToUtf8(utf8, std::wstring(L"a\xD800z")), "a\xEF\xBF\xBDz");  // a lone surrogate
    EXPECT_EQ(tevra::WideToUtf8(utf8, L""), "");
}

}  // namespace
