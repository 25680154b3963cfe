// The per-second roll-over of the replay's statistics and the overlay lines it writes.

#include "Rendering/LocalRenderer/RenderStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace tevra;

struct Lines final : OverlayLines {
    void AddLine(const char* text) override { lines.emplace_back(text); }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};

// Ends a frame as if more than a second had passed since the second began.
void EndSecond(RenderStatistics& statistics)
{
    statistics.secondClock.startCount -= 2 * statistics.secondClock.frequency;
    statistics.EndFrame();
}

TEST(RenderStatisticsTest, TheOverlayShowsTheLastCompletedSecond)
{
    RenderStatistics statistics;
    Lines first;
    statistics.WriteOverlayText(first);
    // Nothing was counted yet: no timing lines, only the counters, rates and the network line.
    EXPECT_EQ(first.lines.size(), 12u);

    for (uint64_t bytes : {40960u, 51200u, 61440u}) {
        statistics.RecordEncodedFrame(4.0, bytes);
        statistics.RecordGpuTimes({2.0f, 0.0f});
        statistics.frameCounters[RenderStatistics::ResourceCreations] += 2;
        statistics.EndFrame();
    }
    statistics.RecordPing(0.25);
    EndSecond(statistics);

    Lines shown;
    statistics.WriteOverlayText(shown);
    EXPECT_TRUE(shown.Has("Resource Creation Per Frame: 0"));
    // The record starts zeroed, so the first second's minima are 0.
    EXPECT_TRUE(shown.Has("Frame Size (KB) avg | min | max : 50.00 | 0.00 | 60.00"));
    EXPECT_TRUE(shown.Has("Encoder CPU Time (ms) avg | min | max : 4.00 | 0.00 | 4.00"));
    EXPECT_TRUE(shown.Has("Command Ping Time (us) avg | min | max : 250.00 | 0.00 | 250.00"));
    EXPECT_FALSE(shown.Has("Frame Send Time (ms) avg | min | max : 0.00 | 0.00 | 0.00"));

    // Later seconds start their extremes afresh.
    statistics.RecordEncodedFrame(6.0, 1024);
    EndSecond(statistics);
    Lines next;
    statistics.WriteOverlayText(next);
    EXPECT_TRUE(next.Has("Encoder CPU Time (ms) avg | min | max : 6.00 | 6.00 | 6.00"));
    EXPECT_TRUE(next.Has("Frame Size (KB) avg | min | max : 1.00 | 1.00 | 1.00"));
}

TEST(RenderStatisticsTest, TimingsAreSmoothedOverFrames)
{
    RenderStatistics statistics;
    statistics.RecordPresent(7, 10.0, 10.010);
    statistics.EndFrame();
    EXPECT_NEAR(statistics.timing.gameFrame, 5.0, 1e-6);
    statistics.RecordPresent(8, 10.010, 10.020);
    statistics.EndFrame();
    EXPECT_NEAR(statistics.timing.gameFrame, 7.5, 1e-6);
    EXPECT_EQ(statistics.frameNumber, 0u);  // the frame's inputs start again at zero
}

}  // namespace
