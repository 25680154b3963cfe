#pragma once
// The replay's statistics: per-frame and per-second counters, frame rates, averages and extremes of the ping, GPU,
// encode and send times and of the frame sizes, and the nine smoothed timings that travel with every frame. Only the
// render context thread touches it.

#include "Common/Utility/Timers.h"
#include "Networking/Session/SessionStats.h"
#include "Networking/VideoPort/FrameTimingRecord.h"

#include <cstdint>

namespace tevra {

struct GpuFrameTimes {
    float frameGpuMs = 0.0f;
    float encoderGpuMs = 0.0f;
};

// Where the overlay's lines go; the preview window gives its text object.
class OverlayLines {
public:
    virtual void AddLine(const char* text) = 0;

protected:
    ~OverlayLines() = default;
};

struct RenderStatistics {
    // Indexes of the eight counters.
    enum Counter : uint32_t {
        Commands,
        RenderCommands,
        DrawCalls,
        ResourceCreations,
        Queries,
        QueryBatches,
        QueriesRetrieved,
        QueryTries,
        CounterCount
    };
    // Indexes of the five timed quantities, in milliseconds.
    enum Timed : uint32_t { Ping, FrameGpu, EncoderGpu, EncoderCpu, Send, TimedCount };

    RenderStatistics();

    void RecordPing(double milliseconds);
    void RecordGpuTimes(GpuFrameTimes times);
    void RecordEncodedFrame(double milliseconds, uint64_t byteCount);
    void RecordSentFrame(double milliseconds);
    void RecordPresent(uint32_t gameFrameNumber, double gamePreviousFrameEnd, double gamePresentTime);
    // After every presented frame, once its releases were replayed.
    void EndFrame();
    void WriteOverlayText(OverlayLines& lines) const;

    uint64_t frameCounts[CounterCount];
    uint64_t secondRates[CounterCount];
    uint64_t frameCounters[CounterCount];
    uint64_t secondCounters[CounterCount];
    uint64_t pingCount;
    float renderedFps;
    uint64_t renderedCount;
    float gpuEncodedFps;
    uint64_t gpuEncodedCount;
    float cpuEncodedFps;
    uint64_t cpuEncodedCount;
    float submittedFps;
    uint64_t submittedCount;
    uint8_t hasSamples[TimedCount];
    float averages[TimedCount];
    uint64_t averageFrameBytes;
    float sums[TimedCount];
    uint64_t frameBytesSum;
    float shownMaxima[TimedCount];
    uint64_t shownMaxFrameBytes;
    float shownMinima[TimedCount];
    uint64_t shownMinFrameBytes;
    float maxima[TimedCount];
    uint64_t maxFrameBytes;
    float minima[TimedCount];
    uint64_t minFrameBytes;
    float receivedBytesPerSecond;
    float sentBytesPerSecond;
    PerfTimer secondClock;
    uint32_t receivedBytes;
    uint32_t sentBytes;

    // The inputs of the frame being replayed, zeroed at its end.
    uint32_t frameNumber;
    double previousFrameEnd;
    double presentTime;
    SessionStats sessionStats;
    double pingMs;
    double rendererPresentTime;
    double frameEndTime;
    double frameGpuMs;
    double encoderGpuMs;
    double encodeCpuMs;
    double sendMs;

    FrameTimingRecord timing;

private:
    void Sample(Timed which, float value);
    void ZeroFrameInputs();
};

}  // namespace tevra
