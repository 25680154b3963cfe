/*
 * Gathers what the replay measures during a frame and turns it into smoothed timings and
 * per-second figures. The Record methods keep the frame's inputs and add samples to the running
 * second. EndFrame folds the inputs into the timings and, once more than a second has passed,
 * publishes rates, averages and extremes and starts the next second. WriteOverlayText reads the
 * published values and not the running sums, so it shows no half-counted frame or second. EndFrame
 * has to come after the frame's records, because it clears the inputs.
 */
#include "Rendering/LocalRenderer/RenderStatistics.h"

#include "Common/Utility/Strings.h"

#include <algorithm>
#include <bit>
#include <string>

namespace tevra {

namespace {

// The extremes of a new second start here, so that its first sample sets both.
constexpr float SmallestNormal = std::bit_cast<float>(0x00800000u);
// A sample of 0 does not replace the tiny starting maximum, but that still prints as 0.00.
constexpr float LargestFloat = std::bit_cast<float>(0x7F7FFFFFu);

}  // namespace

// The counters and sums have no initialisers in the struct, so a field added there must be set
// here too.
RenderStatistics::RenderStatistics()
{
    // Everything starts at zero, the first second's minima included.
    std::fill(std::begin(frameCounts), std::end(frameCounts), 0);
    std::fill(std::begin(secondRates), std::end(secondRates), 0);
    std::fill(std::begin(frameCounters), std::end(frameCounters), 0);
    std::fill(std::begin(secondCounters), std::end(secondCounters), 0);
    pingCount = renderedCount = gpuEncodedCount = cpuEncodedCount = submittedCount = 0;
    renderedFps = gpuEncodedFps = cpuEncodedFps = submittedFps = 0.0f;
    for (uint32_t i = 0; i < TimedCount; ++i) {
        hasSamples[i] = 0;
        averages[i] = sums[i] = shownMaxima[i] = shownMinima[i] = maxima[i] = minima[i] = 0.0f;
    }
    averageFrameBytes = frameBytesSum = shownMaxFrameBytes = shownMinFrameBytes = maxFrameBytes = minFrameBytes = 0;
    receivedBytesPerSecond = sentBytesPerSecond = 0.0f;
    receivedBytes = sentBytes = 0;
    ZeroFrameInputs();
    secondClock.Restart();
}

// A quantity that is not recorded during a frame therefore enters that frame's smoothing as 0, not
// as its previous value.
void RenderStatistics::ZeroFrameInputs()
{
    frameNumber = 0;
    previousFrameEnd = presentTime = 0.0;
    sessionStats = {};
    pingMs = rendererPresentTime = frameEndTime = 0.0;
    frameGpuMs = encoderGpuMs = encodeCpuMs = sendMs = 0.0;
}

// Adds no count: the divisor of each average is a separate counter, which must rise once per
// sample for the average to be right.
void RenderStatistics::Sample(Timed which, float value)
{
    sums[which] += value;
    maxima[which] = std::max(maxima[which], value);
    minima[which] = std::min(minima[which], value);
}

// With two pings in one frame, both enter the second's average and extremes, but only the later
// one reaches the smoothed timing.
void RenderStatistics::RecordPing(double milliseconds)
{
    ++pingCount;
    pingMs = milliseconds;
    Sample(Ping, static_cast<float>(milliseconds));
}

// Counts nothing itself; EndFrame divides these sums by the rendered and the GPU-encoded frame
// counts.
void RenderStatistics::RecordGpuTimes(GpuFrameTimes times)
{
    Sample(FrameGpu, times.frameGpuMs);
    Sample(EncoderGpu, times.encoderGpuMs);
    frameGpuMs = times.frameGpuMs;
    encoderGpuMs = times.encoderGpuMs;
}

// Sizes are summed as integers beside the float times, and both share cpuEncodedCount as their
// divisor.
void RenderStatistics::RecordEncodedFrame(double milliseconds, uint64_t byteCount)
{
    ++cpuEncodedCount;
    encodeCpuMs = milliseconds;
    Sample(EncoderCpu, static_cast<float>(milliseconds));
    frameBytesSum += byteCount;
    maxFrameBytes = std::max(maxFrameBytes, byteCount);
    minFrameBytes = std::min(minFrameBytes, byteCount);
}

void RenderStatistics::RecordSentFrame(double milliseconds)
{
    ++submittedCount;
    sendMs = milliseconds;
    Sample(Send, static_cast<float>(milliseconds));
}

// The game's two times are only ever subtracted from each other, and the renderer's own present
// time is taken from the local clock, so the two clocks are never mixed.
void RenderStatistics::RecordPresent(uint32_t gameFrameNumber, double gamePreviousFrameEnd, double gamePresentTime)
{
    frameNumber = gameFrameNumber;
    previousFrameEnd = gamePreviousFrameEnd;
    presentTime = gamePresentTime;
    rendererPresentTime = GlobalClock::GetSeconds();
}

void RenderStatistics::EndFrame()
{
    // Has to be added here, since the session's figures are cleared at the end of this call.
    receivedBytes += sessionStats.compressedBytes;
    frameEndTime = GlobalClock::GetSeconds();

    // Each new sample weighs half and older ones fade by half per frame: from 16, two samples of 8
    // give 12 and then 10.
    auto smooth = [](double& value, double sample) { value = (value + sample) / 2.0; };
    // The clock values are in seconds and the timings in milliseconds: 10.000 to 10.016 gives a
    // sample of 16.
    smooth(timing.gameFrame, (presentTime - previousFrameEnd) * 1000.0);
    smooth(timing.compression,
           (sessionStats.senderTimeAfterCompression - sessionStats.senderTimeBeforeCompression) * 1000.0);
    smooth(timing.ping, pingMs);
    smooth(timing.decompression, (sessionStats.decompressedTime - sessionStats.receiveTime) * 1000.0);
    smooth(timing.rendererFrame, (frameEndTime - rendererPresentTime) * 1000.0);
    smooth(timing.gpuRender, frameGpuMs);
    smooth(timing.gpuEncode, encoderGpuMs);
    smooth(timing.cpuEncode, encodeCpuMs);
    smooth(timing.sendTime, sendMs);

    // Publishes the finished frame's counts and adds them to the second before clearing them for
    // the next frame.
    for (uint32_t i = 0; i < CounterCount; ++i) {
        frameCounts[i] = frameCounters[i];
        secondCounters[i] += frameCounters[i];
        frameCounters[i] = 0;
    }
    // Raised before the check below, so the frame that closes a second belongs to it and the
    // rendered count there is at least 1.
    ++renderedCount;

    float elapsed = static_cast<float>(secondClock.GetElapsedSeconds());
    // Checked only at frame ends, so a "second" may be longer; the factor corrects for that. For
    // 90 frames in 1.5 s, 90 / 1.5 shows 60 FPS.
    if (elapsed > 1.0f) {
        secondClock.Restart();
        float f = 1.0f / elapsed;
        renderedFps = static_cast<float>(renderedCount) * f;
        gpuEncodedFps = static_cast<float>(gpuEncodedCount) * f;
        cpuEncodedFps = static_cast<float>(cpuEncodedCount) * f;
        submittedFps = static_cast<float>(submittedCount) * f;
        for (uint32_t i = 0; i < CounterCount; ++i) {
            // The fraction is cut off: 100 draws in 1.5 s are shown as 66 per second.
            secondRates[i] = static_cast<uint64_t>(static_cast<float>(secondCounters[i]) * f);
        }
        // The order must follow the Timed enumeration, because the loop below pairs counts and
        // sums by index.
        const uint64_t counts[TimedCount] = {pingCount, renderedCount, gpuEncodedCount, cpuEncodedCount,
                                             submittedCount};
        for (uint32_t i = 0; i < TimedCount; ++i) {
            hasSamples[i] = counts[i] != 0;
            // A count of 0 gives a meaningless average; the overlay shows it only with samples.
            averages[i] = sums[i] / static_cast<float>(counts[i]);
        }
        // An integer division by zero must not happen, so a second without encoded frames keeps
        // the earlier average.
        if (cpuEncodedCount != 0) averageFrameBytes = frameBytesSum / cpuEncodedCount;
        receivedBytesPerSecond = static_cast<float>(receivedBytes) * f;
        sentBytesPerSecond = static_cast<float>(sentBytes) * f;
        receivedBytes = sentBytes = 0;
        // The shown extremes are copied before the running ones are reset; the other way round,
        // the overlay would get the starting values.
        for (uint32_t i = 0; i < TimedCount; ++i) {
            shownMaxima[i] = maxima[i];
            shownMinima[i] = minima[i];
            maxima[i] = SmallestNormal;
            minima[i] = LargestFloat;
            sums[i] = 0.0f;
        }
        shownMaxFrameBytes = maxFrameBytes;
        shownMinFrameBytes = minFrameBytes;
        std::fill(std::begin(secondCounters), std::end(secondCounters), 0);
        frameBytesSum = 0;
        pingCount = renderedCount = gpuEncodedCount = cpuEncodedCount = submittedCount = 0;
        maxFrameBytes = 0;
        // Starts high so that the second's first frame size replaces it, just as the 0 above gives
        // way to any larger size.
        minFrameBytes = 0xFFFFFFFF;
    }
    // Comes last because the smoothing and the byte count above still read these inputs.
    ZeroFrameInputs();
}

void RenderStatistics::WriteOverlayText(OverlayLines& lines) const
{
    std::string line;
    // One string is refilled for every line, so the pointer given to AddLine holds its text only
    // until the next add.
    auto add = [&](const char* format, auto... values) {
        FormatString(line, format, values...);
        lines.AddLine(line.c_str());
    };
    // The %d formats read an int from the variable arguments, so the 64-bit counters are narrowed
    // first.
    auto counter = [](uint64_t value) { return static_cast<int>(value); };
    auto times = [&](const char* format, Timed which) {
        add(format, double(averages[which]), double(shownMinima[which]), double(shownMaxima[which]));
    };

    add("Command Count Per Frame: %d", counter(frameCounts[Commands]));
    add("Render Command Count Per Frame: %d", counter(frameCounts[RenderCommands]));
    add("Draw Call Count Per Frame: %d", counter(frameCounts[DrawCalls]));
    add("Resource Creation Per Frame: %d", counter(frameCounts[ResourceCreations]));
    // Trials are the retrieved queries plus the separately counted tries: 3 retrieved and 5 tries
    // show as 3 / 8.
    add("Query (Retrieve / Trials / Batches) Count Per Frame: %d (%d / %d / %d)", counter(frameCounts[Queries]),
        counter(frameCounts[QueriesRetrieved]), counter(frameCounts[QueriesRetrieved] + frameCounts[QueryTries]),
        counter(frameCounts[QueryBatches]));
    add("Command Count Per Second: %d", counter(secondRates[Commands]));
    add("Render Command Count Per Second: %d", counter(secondRates[RenderCommands]));
    add("Draw Call Count Per Second: %d", counter(secondRates[DrawCalls]));
    add("Resource Creation Per Second: %d", counter(secondRates[ResourceCreations]));
    add("Query Count (Retrieve / Trials / Batches) Per Second: %d (%d / %d / %d)", counter(secondRates[Queries]),
        counter(secondRates[QueriesRetrieved]), counter(secondRates[QueriesRetrieved] + secondRates[QueryTries]),
        counter(secondRates[QueryBatches]));
    add("Frame Rate (Rendered / GPU Encoded / CPU Encoded / Submitted): %0.2f / %0.2f / %0.2f / %0.2f FPS",
        double(renderedFps), double(gpuEncodedFps), double(cpuEncodedFps), double(submittedFps));
    // The rendered-frame flag stands for the frame GPU time, whose samples come with every rendered frame.
    if (hasSamples[FrameGpu]) times("Frame GPU Time (ms) avg | min | max : %0.2f | %0.2f | %0.2f", FrameGpu);
    if (hasSamples[EncoderGpu]) times("Encoder GPU Time (ms) avg | min | max : %0.2f | %0.2f | %0.2f", EncoderGpu);
    // The frame sizes depend on the same flag, since RecordEncodedFrame records time and size
    // together.
    if (hasSamples[EncoderCpu]) {
        times("Encoder CPU Time (ms) avg | min | max : %0.2f | %0.2f | %0.2f", EncoderCpu);
        add("Frame Size (KB) avg | min | max : %0.2f | %0.2f | %0.2f", double(averageFrameBytes) / 1024.0,
            double(shownMinFrameBytes) / 1024.0, double(shownMaxFrameBytes) / 1024.0);
        std::string bitrate;
        // Bytes per frame times frames per second times 8 gives bits per second: 50000 bytes at 60
        // FPS are 24000000.
        FormatBitrate(bitrate, double(averageFrameBytes) * double(cpuEncodedFps) * 8.0);
        add("Encoding bitrate: %s", bitrate.c_str());
    }
    if (hasSamples[Send]) times("Frame Send Time (ms) avg | min | max : %0.2f | %0.2f | %0.2f", Send);
    std::string received, sent;
    FormatBitrate(received, double(receivedBytesPerSecond) * 8.0);
    FormatBitrate(sent, double(sentBytesPerSecond) * 8.0);
    add("Network: recv %s, send %s", received.c_str(), sent.c_str());
    if (hasSamples[Ping]) {
        // Pings are kept in milliseconds and shown in microseconds, so 0.25 prints as 250.00.
        add("Command Ping Time (us) avg | min | max : %0.2f | %0.2f | %0.2f", double(averages[Ping]) * 1000.0,
            double(shownMinima[Ping]) * 1000.0, double(shownMaxima[Ping]) * 1000.0);
    }
}

}  // namespace tevra
