#include "Audio/AudioMixer.h"

#include "Audio/AudioClock.h"
#include "Audio/AudioMixerThread.h"
#include "Audio/MixerInputFilter.h"

#include <algorithm>
#include <cstring>

namespace tevra {

AudioMixer::AudioMixer() : minimumLead(FloatsFor(MinimumLeadMs)), maximumLag(FloatsFor(MaximumLagMs))
{
    // Ten seconds; the buffer compacts its consumed prefix rather than grow.
    mixBuffer.Reserve(size_t(Rate) * 2 * 10);
    RegisterMixer(this);
}

AudioMixer::~AudioMixer()
{
    {
        CriticalSectionLock guard(lock);
        for (MixerInputFilter* input : inputs) input->Unattach();
        inputs.clear();
    }
    UnregisterMixer(this);
}

uint64_t AudioMixer::FloatsFor(double milliseconds)
{
    double floats = milliseconds * 44100.0 * 2.0 * 0.001;
    if (!(floats > 0.0)) return 0;
    if (floats >= 1.8e19) return ~uint64_t(1);
    return uint64_t(floats) & ~uint64_t(1);
}

uint32_t AudioMixer::AddInput(MixerInputFilter* input)
{
    CriticalSectionLock guard(lock);
    writePositions.push_back(NotPositioned);
    if (std::find(inputs.begin(), inputs.end(), input) == inputs.end()) inputs.push_back(input);
    return uint32_t(writePositions.size() - 1);
}

void AudioMixer::RemoveInput(MixerInputFilter* input)
{
    CriticalSectionLock guard(lock);
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
}

bool AudioMixer::Write(uint32_t slot, const void* samples, uint64_t count)
{
    return WriteAt(slot, samples, count, AudioClockMs());
}

bool AudioMixer::WriteAt(uint32_t slot, const void* samples, uint64_t count, double nowMs)
{
    CriticalSectionLock guard(lock);
    if (slot >= writePositions.size() || count == 0) return true;
    uint64_t w = writePositions[slot];
    if (w == NotPositioned) {
        w = minimumLead;
    } else {
        uint64_t target = FloatsFor(nowMs - lastAdvanceTime + MinimumLeadMs);
        if (w > target) {
            catchUp = catchUp == 0 ? w - target : std::min(catchUp, w - target);
        } else if (target - w > maximumLag) {
            w = target;
        }
    }
    size_t unread = mixBuffer.UnreadSize();
    if (w + count > unread && !mixBuffer.Append(nullptr, size_t(w + count - unread))) return true;
    float* at = mixBuffer.Unread() + w;
    const auto* in = static_cast<const std::byte*>(samples);
    for (uint64_t i = 0; i < count; ++i) {
        float sample;
        std::memcpy(&sample, in + i * sizeof(float), sizeof(sample));
        at[i] += sample;
    }
    writePositions[slot] = w + count;
    return true;
}

void AudioMixer::Advance(uint64_t floats)
{
    uint64_t total = catchUp + floats;
    catchUp = 0;
    if (total == 0) return;
    if (!mixBuffer.Append(nullptr, size_t(total))) return;
    const float* out = mixBuffer.Unread();
    if (StreamFilter* following = Next()) {
        // Pieces of whole frames: a stray float at the end rides with the piece before it, and a lone one is dropped,
        // since a block without a frame would end the encoder's stream.
        for (uint64_t done = 0; total - done >= 2;) {
            uint64_t piece = std::min(MaxPieceFloats, total - done);
            if (total - done - piece == 1) ++piece;
            following->Process(out + done, uint32_t(piece * sizeof(float)));
            done += piece;
        }
    }
    mixBuffer.Consume(size_t(total));
    for (uint64_t& position : writePositions) {
        if (position == NotPositioned) continue;
        position = position < total ? NotPositioned : position - total;
    }
}

void AudioMixer::Tick(double nowMs)
{
    if (inputs.empty()) return;
    uint64_t floats = uint32_t(FloatsFor(nowMs - lastAdvanceTime));
    Advance(floats);
    lastAdvanceTime = nowMs;
}

}  // namespace tevra
