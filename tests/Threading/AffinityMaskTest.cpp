#include "Threading/AffinityMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tevra::ProcessorLayout;

TEST(ParseAffinityList, ReadsNumbersAndRanges)
{
    struct Case {
        std::string list;
        uint64_t mask;
    };
    const Case cases[] = {
        {"0-3,5", 0x2F},
        {"7", 0x80},
        {"", 0},
        {",,,", 0},
        {"1-3", 0xE},
        {"3-1", 0xE},  // either direction
        {"1 3", 0xE},  // a blank joins two numbers like '-'
        {" 1 -\t3 , ", 0xE},
        {"1-", 0x2},
        {"63", 0x8000000000000000ull},
        {"64", 0},                                 // beyond the mask: no bit
        {"60-100", 0xF000000000000000ull},         // clamped
        {"0-99999999999999999999", ~uint64_t{0}},  // clamped, and done at once
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        uint64_t mask = 1;
        EXPECT_TRUE(tevra::ParseAffinityList(c.list, mask)) << c.list;
        EXPECT_EQ(mask, c.mask) << c.list;
    }
}

TEST(ParseAffinityList, RejectsWhatIsNotAList)
{
    for (const char* list : {"a", "1;2", "-1", "1,-2", "1--2", "1-2-3", "1 2 3", "0x3", "1,2 3 4"}) {
        uint64_t mask = 1;
        EXPECT_FALSE(tevra::ParseAffinityList(list, mask)) << list;
        EXPECT_EQ(mask, 0u) << list;
    }
}

TEST(AutomaticAffinityMask, SpreadsSixInstancesOverFourCoresOfTwoThreads)
{
    const ProcessorLayout layout{4, 2, 8};
    // Ordinals 0 and 4 share core 0, 1 and 5 core 1; 2 and 3 have cores 2 and 3 to themselves.
    const uint64_t expected[6] = {0x01, 0x04, 0x30, 0xC0, 0x02, 0x08};
    for (uint32_t ordinal = 0; ordinal < 6; ++ordinal)
        EXPECT_EQ(tevra::AutomaticAffinityMask(6, ordinal, layout), expected[ordinal]) << ordinal;
}

TEST(AutomaticAffinityMask, GivesOneInstanceEverythingAndTwoACoreEach)
{
    struct Case {
        ProcessorLayout layout;
        uint32_t instances, ordinal;
        uint64_t mask;
    };
    const Case cases[] = {
        {{4, 2, 8}, 1, 0, 0xFF},
        {{4, 2, 8}, 2, 0, 0x03},
        {{4, 2, 8}, 2, 1, 0x0C},
        {{15, 1, 15}, 2, 1, 0x02},
        {{2, 1, 2}, 3, 2, 0x01},  // a third instance shares core 0
        {{1, 4, 4}, 3, 1, 0x06},  // three instances split one core of four: 0-1, 1-2, 2-3
        {{32, 2, 64}, 32, 31, 0xC000000000000000ull},
        {{4, 2, 8}, 2, 2, 0},  // an ordinal beyond the count
        {{0, 0, 0}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tevra::AutomaticAffinityMask(c.instances, c.ordinal, c.layout), c.mask)
            << c.layout.cores << "x" << c.layout.threadsPerCore << " " << c.instances << "/" << c.ordinal;
    }
}

TEST(MaskOfProcessors, WrapsAroundModulo)
{
    EXPECT_EQ(tevra::MaskOfProcessors(0, 4, 4), 0xFu);
    EXPECT_EQ(tevra::MaskOfProcessors(2, 3, 4), 0xDu);  // 2, 3, 0
    EXPECT_EQ(tevra::MaskOfProcessors(0, 0, 8), 0u);
    EXPECT_EQ(tevra::MaskOfProcessors(0, 64, 64), ~uint64_t{0});
    EXPECT_EQ(tevra::MaskOfProcessors(60, 0xFFFFFFFF, 100), ~uint64_t{0});
    EXPECT_EQ(tevra::MaskOfProcessors(1, 1, 0), 0u);
    EXPECT_EQ(tevra::CountSetBits(0xF0F0), 8u);
}

}  // namespace
