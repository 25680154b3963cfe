#pragma once
// What the audio benchmarks share: a mixer's encoder with a sink that counts the Ogg bytes, and the capture chain of
// a render client whose game plays 16-bit stereo at 48000 Hz, attached to a mixer.
#include "Audio/AudioMixer.h"
#include "Audio/CaptureFormatFilters.h"
#include "Audio/MixerInputFilter.h"
#include "Audio/ResampleFilter.h"
#include "Audio/VorbisEncoder.h"

#include <memory>

namespace bench {

class OggByteCount : public tevra::StreamFilter {
public:
    bool Process(const void*, uint32_t bytes) override
    {
        total += bytes;
        return true;
    }
    size_t total = 0;
};

// Appends an initialised encoder and the counting sink to the mixer.
inline OggByteCount& EncodeMix(tevra::AudioMixer& mixer)
{
    auto encoder = std::make_unique<tevra::VorbisEncoder>();
    encoder->Initialize();
    auto sink = std::make_unique<OggByteCount>();
    OggByteCount& counted = *sink;
    mixer.Append(std::move(encoder));
    mixer.Append(std::move(sink));
    return counted;
}

// Conversion to float, resampling to 44100 Hz and the mixer input, attached to the mixer.
inline std::unique_ptr<tevra::StreamFilter> RenderClientChain(tevra::AudioMixer& mixer)
{
    tevra::StreamFormat format{tevra::WaveFormatPcm, 2, 48000, 4, 16, {}};
    std::unique_ptr<tevra::StreamFilter> chain = tevra::CreateCaptureFormatFilter(format);
    chain->Append(std::make_unique<tevra::ResampleFilter>(48000));
    auto input = std::make_unique<tevra::MixerInputFilter>();
    input->AttachTo(mixer);
    chain->Append(std::move(input));
    return chain;
}

}  // namespace bench
