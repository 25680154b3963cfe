// Frame pacing's period and the cases that must leave Present without an event to wait on.

#include "Networking/ClientSession/FramePacing.h"

#include <gtest/gtest.h>

namespace {

using tevra::FramePacing;

TEST(FramePacing, PeriodsAreRoundedAndPacingOffHasNoEvent)
{
    struct Case {
        int fps;
        UINT period;
    } cases[] = {{30, 33}, {60, 17}, {144, 7}, {1000, 1}, {5000, 1}, {0, 0}, {-30, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(FramePacing::PeriodFor(c.fps), c.period) << c.fps;
        FramePacing pacing;
        EXPECT_EQ(pacing.Start(c.fps), c.period != 0) << c.fps;
        EXPECT_EQ(pacing.Event() != nullptr, c.period != 0) << c.fps;
        EXPECT_EQ(pacing.PeriodMs(), c.period) << c.fps;
    }
}

TEST(FramePacing, TheEventIsSetOncePerPeriod)
{
    FramePacing pacing;
    ASSERT_TRUE(pacing.Start(100));
    ULONGLONG start = GetTickCount64();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(WaitForSingleObject(pacing.Event(), 1000), WAIT_OBJECT_0);
    ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_GT(elapsed, 150u);  // a loaded machine makes the events later, never more frequent
    pacing.Stop();
    EXPECT_EQ(pacing.Event(), nullptr);
}

}  // namespace
