#pragma once
// The first stage of a render client's capture chain: it turns the game's samples into 32-bit floats. Only 8- and
// 16-bit PCM and extensible 32-bit float are captured; a plain float stream (tag 3) or 24- and 32-bit PCM are not.

#include "Audio/StreamFilter.h"
#include "Audio/StreamFormat.h"

#include <memory>
#include <vector>

namespace tevra {

// 32-bit float input goes on as it is.
class PassThroughFilter : public StreamFilter {
public:
    bool Process(const void* data, uint32_t bytes) override { return Forward(data, bytes); }
};

// Unsigned 8-bit PCM: u becomes (u - 128) / 128.
class S8toF32Filter : public StreamFilter {
public:
    bool Process(const void* data, uint32_t bytes) override;

private:
    std::vector<float> output;  // only grows
};

// Signed 16-bit PCM: s becomes s / 32768.
class S16toF32Filter : public StreamFilter {
public:
    bool Process(const void* data, uint32_t bytes) override;

private:
    std::vector<float> output;  // only grows
};

// The filter for format, or null when the format is not captured.
std::unique_ptr<StreamFilter> CreateCaptureFormatFilter(const StreamFormat& format);

}  // namespace tevra
