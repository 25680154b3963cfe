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
    double start = tevra::GlobalClock::GetSeconds();
    tevra::PerfTimer timer;
    while (timer.GetElapsedMs() < 30.0) {}
    double clockElapsed = tevra::GlobalClock::GetSeconds() - start;
    double timerElapsed = timer.GetElapsedSeconds();
    EXPECT_NEAR(clockElapsed, timerElapsed, 0.005);
    EXPECT_NEAR(timer.GetElapsedMs(), timer.GetElapsedSeconds() * 1000.0, 1.0);
    EXPECT_DOUBLE_EQ(timer.millisecondsPerTick, timer.secondsPerTick * 1000.0);
}

}  // namespace
