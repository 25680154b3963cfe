#pragma once
// Brings interleaved stereo floats from the game's rate to 44100 Hz by linear interpolation. The fractional input
// position and the last frame carry over from block to block, so a stream cut into blocks of any size gives the
// same output as one long block. Every stream is read as stereo, whatever its channel count.

#include "Audio/StreamFilter.h"

#include <vector>

namespace tevra {

class ResampleFilter : public StreamFilter {
public:
    static constexpr uint32_t OutputRate = 44100;

    explicit ResampleFilter(uint32_t sourceRate);

    bool Process(const void* data, uint32_t bytes) override;

    // Input frames per output frame and output frames per input frame, both worked out in single precision.
    double Step() const { return step; }
    double Ratio() const { return ratio; }
    // Where the next output frame lies, counted from the last input frame of the previous block.
    double Position() const { return position; }

private:
    // Resamples frames stereo frames into output; returns the frames produced.
    size_t Resample(const float* in, size_t frames);

    std::vector<float> output;
    double position = 0.0;
    double step;
    double ratio;
    float last[2] = {0.0f, 0.0f};
};

}  // namespace tevra
