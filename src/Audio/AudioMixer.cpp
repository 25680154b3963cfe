#include "Audio/AudioMixer.h"

#include "Audio/AudioClock.h"
#include "Audio/AudioMixerThread.h"
#include "Audio/MixerInputFilter.h"

#include <algorithm>
#include <cstring>

namespace tevra {

AudioMixer::AudioMixer() : minimumLead(FloatsFor(MinimumLeadMs)), maximumLag(FloatsFor(MaximumLagMs))
{
    // The buffer compacts its consumed prefix rather than grow.
    mixBuffer.Reserve(ReservedFloats);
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
    // A long time owed (a mixer that has just got its first input, before the mixer thread's tick) is emitted here
    // as that tick would, but left to the backlog: the input is then not placed at its far end, and the silence is
    // never written out into the mix buffer.
    if (!inputs.empty() && nowMs > lastAdvanceTime) {
        uint64_t owed = uint32_t(FloatsFor(nowMs - lastAdvanceTime));
        if (owed > MaxTickFloats) {
            Emit(catchUp + owed);
            catchUp = 0;
            lastAdvanceTime = nowMs;
        }
    }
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
    if (backlog.Empty() && total <= MaxTickFloats) {
        // The usual tick: straight from the mix buffer.
        if (total == 0) return;
        size_t unread = mixBuffer.UnreadSize();
        if (total > unread && !mixBuffer.Append(nullptr, size_t(total - unread))) return;
        MixBacklog::PassOnInPieces(Next(), mixBuffer.Unread(), total);
        mixBuffer.Consume(size_t(total));
        Passed(total);
        return;
    }
    Emit(total);
    backlog.PassOn(Next(), MaxTickFloats);
}

void AudioMixer::Emit(uint64_t total)
{
    if (total == 0) return;
    // What the inputs wrote is copied; the silence after it is only counted.
    uint64_t written = std::min<uint64_t>(total, mixBuffer.UnreadSize());
    if (!backlog.Hold(mixBuffer.Unread(), written, total - written)) return;
    mixBuffer.Consume(size_t(written));
    if (mixBuffer.UnreadSize() <= ReservedFloats / 2) mixBuffer.ShrinkTo(ReservedFloats);
    Passed(total);
}

void AudioMixer::Passed(uint64_t total)
{
    for (uint64_t& position : writePositions) {
        if (position == NotPositioned) continue;
        position = position < total ? NotPositioned : position - total;
    }
}

void AudioMixer::Tick(double nowMs)
{
    if (inputs.empty() || !(nowMs > lastAdvanceTime)) {
        // Nothing owed now; what an earlier advance left behind still goes.
        backlog.PassOn(Next(), MaxTickFloats);
        return;
    }
    uint64_t floats = uint32_t(FloatsFor(nowMs - lastAdvanceTime));
    Advance(floats);
    lastAdvanceTime = nowMs;
}

}  // namespace tevra
