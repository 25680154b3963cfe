#pragma once
// The nine smoothed per-frame timings, in milliseconds, that go to the player before a frame and into the per-second
// renderer log, followed by that log's state. The order of the nine is the wire order.

#include <cstdint>
#include <cstdio>

namespace tevra {

struct RendererLogState {
    FILE* file = nullptr;
    uint32_t lastLineTick = 0;
};

struct FrameTimingRecord {
    static constexpr int ValueCount = 9;

    double gameFrame = 0.0;
    double compression = 0.0;
    double ping = 0.0;
    double decompression = 0.0;
    double rendererFrame = 0.0;
    double gpuRender = 0.0;
    double gpuEncode = 0.0;
    double cpuEncode = 0.0;
    double sendTime = 0.0;
    RendererLogState log;

    void CopyValues(double (&out)[ValueCount]) const
    {
        const double values[ValueCount] = {gameFrame, compression, ping,      decompression, rendererFrame,
                                           gpuRender, gpuEncode,   cpuEncode, sendTime};
        for (int i = 0; i < ValueCount; ++i) out[i] = values[i];
    }
};

}  // namespace tevra
