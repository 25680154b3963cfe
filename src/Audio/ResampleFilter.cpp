#include "Audio/ResampleFilter.h"

#include <cmath>
#include <cstring>
#include <new>

namespace tevra {

ResampleFilter::ResampleFilter(uint32_t sourceRate)
    : step(double(float(sourceRate) * 2.2675737e-5f)), ratio(double(44100.0f / float(sourceRate)))
{
}

bool ResampleFilter::Process(const void* data, uint32_t bytes)
{
    if (step == 1.0) return Forward(data, bytes);
    size_t frames = bytes / 8;
    if (frames == 0) return true;
    size_t capacity = size_t(std::ceil(double(frames + 9) * ratio)) * 2;
    if (output.size() < capacity) {
        try {
            output.resize(capacity);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    const auto* in = static_cast<const float*>(data);
    size_t produced = Resample(in, frames);
    return Forward(output.data(), uint32_t(produced * 2 * sizeof(float)));
}

size_t ResampleFilter::Resample(const float* in, size_t frames)
{
    size_t limit = output.size() / 2;
    size_t produced = 0;
    auto emit = [&](double left, double right) {
        if (produced == limit) return;
        output[2 * produced] = float(left);
        output[2 * produced + 1] = float(right);
        ++produced;
    };
    if (position != 0.0) {
        // Between the previous block's last frame (at 0) and this block's first (at 1); the position itself is the
        // weight, so that at exactly 1.0 this block's first frame comes out.
        while (position <= 1.0) {
            emit(double(last[0]) * (1.0 - position) + double(in[0]) * position,
                 double(last[1]) * (1.0 - position) + double(in[1]) * position);
            position += step;
        }
        position -= 1.0;
    }
    double end = double(frames - 1);
    while (position <= end) {
        size_t i = size_t(position);
        double f = position - double(i);
        if (f == 0.0) {
            emit(in[2 * i], in[2 * i + 1]);
        } else {
            emit(double(in[2 * i]) * (1.0 - f) + double(in[2 * i + 2]) * f,
                 double(in[2 * i + 1]) * (1.0 - f) + double(in[2 * i + 3]) * f);
        }
        position += step;
    }
    // The whole advance past the last frame carries over, so a step above 1 loses no input frame.
    position -= end;
    last[0] = in[2 * (frames - 1)];
    last[1] = in[2 * (frames - 1) + 1];
    return produced;
}

}  // namespace tevra
