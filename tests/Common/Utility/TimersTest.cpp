#include "Common/Utility/Timers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using tevra::PerfTimeout;

TEST(PerfTimeout, UnarmedCountsNoTimeAsElapsed)
{
    struct Case {
        double limit;
        bool expired;
    };
    for (Case c : {Case{10.0, false}, Case{0.0, true}, Case{-1.0, true}}) {
        PerfTimeout timeout;
        timeout.timeoutSeconds = c.limit;
        timeout.Arm();  // a limit of 0 or less stays unarmed
        EXPECT_EQ(timeout.armed, c.limit > 0.0) << c.limit;
        EXPECT_EQ(timeout.IsExpired(), c.expired) << c.limit;
    }
}

TEST(PerfTimeout, ExpiresOnceArmedAndTheLimitHasPassed)
{
    PerfTimeout timeout;
    timeout.timeoutSeconds = 0.02;
    timeout.Arm();
    int64_t armedAt = timeout.timer.startCount;
    timeout.Arm();  // arming again does not restart it
    EXPECT_EQ(timeout.timer.startCount, armedAt);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!timeout.IsExpired() && std::chrono::steady_clock::now() < deadline) {}
    EXPECT_TRUE(timeout.IsExpired());
    EXPECT_GE(timeout.timer.GetElapsedSeconds(), 0.02);
}

TEST(GlobalClock, AgreesWithPerfTimer)
{
    // Each reading of one clock is bracketed by readings of the other, so that a pause between two readings (a
    // loaded machine) cannot part them.
    double before = tevra::GlobalClock::GetSeconds();
    tevra::PerfTimer timer;
    double started = tevra::GlobalClock::GetSeconds();
    while (timer.GetElapsedMs() < 30.0) {}
    double ending = tevra::GlobalClock::GetSeconds();
    double timerElapsed = timer.GetElapsedSeconds();
    double after = tevra::GlobalClock::GetSeconds();
    EXPECT_GE(timerElapsed, ending - started - 1e-6);
    EXPECT_LE(timerElapsed, after - before + 1e-6);
    double earlierMs = timer.GetElapsedMs();
    double seconds = timer.GetElapsedSeconds();
    double laterMs = timer.GetElapsedMs();
    EXPECT_LE(earlierMs, seconds * 1000.0 + 1e-3);
    EXPECT_GE(laterMs, seconds * 1000.0 - 1e-3);
    EXPECT_DOUBLE_EQ(timer.millisecondsPerTick, timer.secondsPerTick * 1000.0);
}

}  // namespace
