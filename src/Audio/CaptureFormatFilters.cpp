#include "Audio/CaptureFormatFilters.h"

#include <cstring>
#include <new>

namespace tevra {
namespace {

// Makes out hold at least count floats; false when memory runs out.
bool Reserve(std::vector<float>& out, size_t count)
{
    if (out.size() >= count) return true;
    try {
        out.resize(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool S8toF32Filter::Process(const void* data, uint32_t bytes)
{
    size_t count = bytes;
    if (!Reserve(output, count)) return false;
    const auto* in = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) output[i] = float(int(in[i]) - 128) * 0.0078125f;
    return Forward(output.data(), uint32_t(count * sizeof(float)));
}

bool S16toF32Filter::Process(const void* data, uint32_t bytes)
{
    size_t count = bytes / 2;
    if (!Reserve(output, count)) return false;
    const auto* in = static_cast<const std::byte*>(data);
    for (size_t i = 0; i < count; ++i) {
        int16_t sample;
        std::memcpy(&sample, in + 2 * i, sizeof(sample));
        output[i] = float(sample) * (1.0f / 32768.0f);
    }
    return Forward(output.data(), uint32_t(count * sizeof(float)));
}

std::unique_ptr<StreamFilter> CreateCaptureFormatFilter(const StreamFormat& format)
{
    bool pcm = format.formatTag == WaveFormatPcm ||
               (format.formatTag == WaveFormatExtensible && format.subFormat == SubFormatPcm);
    bool extensibleFloat = format.formatTag == WaveFormatExtensible && format.subFormat == SubFormatIeeeFloat;
    if (pcm && format.bitsPerSample == 8) return std::unique_ptr<StreamFilter>(new (std::nothrow) S8toF32Filter);
    if (pcm && format.bitsPerSample == 16) return std::unique_ptr<StreamFilter>(new (std::nothrow) S16toF32Filter);
    if (extensibleFloat && format.bitsPerSample == 32)
        return std::unique_ptr<StreamFilter>(new (std::nothrow) PassThroughFilter);
    return nullptr;
}

}  // namespace tevra
