#pragma once
// Sums the game's render clients into one stream of interleaved stereo floats at 44100 Hz that advances with the
// audio clock, not with the game. Each input writes a little ahead of the emission point, between 15 and 50 ms: an
// input more than 50 ms behind its target jumps forward, and inputs ahead of the 15 ms target make the next advance
// emit extra samples, as many as the smallest surplus among them. One tick passes on at most a tenth of a second of
// sound; a longer advance waits in the backlog and leaves over the next ticks.
//
// Lock order: the mixer registry lock, then this lock (the mixer thread); an input's lock, then this lock.
// Counts are counts of floats: one stereo frame is two.

#include "Audio/CompactingBuffer.h"
#include "Audio/MixBacklog.h"
#include "Audio/StreamFilter.h"
#include "Common/Networking/CriticalSection.h"

#include <cstdint>
#include <vector>

namespace tevra {

class MixerInputFilter;

class AudioMixer : public StreamFilter {
public:
    static constexpr uint32_t Rate = 44100;
    static constexpr uint64_t NotPositioned = ~uint64_t(0);
    static constexpr double MinimumLeadMs = 15.0;
    static constexpr double MaximumLagMs = 50.0;
    static constexpr uint64_t MaxPieceFloats = MixBacklog::MaxPieceFloats;
    // The most floats one tick passes on (100 ms of sound, about a millisecond of encoding), so that a game's
    // ReleaseBuffer never waits long for the lock.
    static constexpr uint64_t MaxTickFloats = MaxPieceFloats;
    // The mix buffer's storage, ten seconds; it is given back to this when an input's lead made it grow.
    static constexpr size_t ReservedFloats = size_t(Rate) * 2 * 10;

    // Enters the mixer registry.
    AudioMixer();
    // Unattaches every input and leaves the registry; only when no thread uses the mixer any more.
    ~AudioMixer() override;

    // Samples reach the mixer only through its inputs.
    bool Process(const void*, uint32_t) override { return false; }

    // Under the mixer's lock: a new slot, not yet positioned.
    uint32_t AddInput(MixerInputFilter* input);
    void RemoveInput(MixerInputFilter* input);

    // Mixes count floats of one input in at its write position; always true.
    bool Write(uint32_t slot, const void* samples, uint64_t count);
    bool WriteAt(uint32_t slot, const void* samples, uint64_t count, double nowMs);

    // Emits floats (plus any catch-up) to the next stage, at most a tick's share of them at once and the rest over
    // the following advances; the caller holds the lock.
    void Advance(uint64_t floats);
    // The mixer thread's tick, under the lock: emits the time since the last advance while there are inputs, and
    // passes on what waits in the backlog.
    void Tick(double nowMs);

    // A duration as a count of floats: d x 44100 x 2 x 0.001, truncated, lowest bit cleared.
    static uint64_t FloatsFor(double milliseconds);

    size_t InputCount() const { return inputs.size(); }
    uint64_t WritePosition(uint32_t slot) const { return slot < writePositions.size() ? writePositions[slot] : 0; }
    uint64_t CatchUp() const { return catchUp; }
    uint64_t Backlog() const { return backlog.Pending(); }
    size_t StorageFloats() const { return mixBuffer.Capacity() + backlog.HeldCapacity(); }
    void SetLastAdvanceTime(double nowMs) { lastAdvanceTime = nowMs; }

    CriticalSection lock;

private:
    // Emitted time: total floats leave the mix buffer and every write position moves back by as many.
    void Emit(uint64_t total);
    void Passed(uint64_t total);

    std::vector<uint64_t> writePositions;
    std::vector<MixerInputFilter*> inputs;
    double lastAdvanceTime = 0.0;
    CompactingBuffer<float> mixBuffer;
    MixBacklog backlog;
    const uint64_t minimumLead;
    const uint64_t maximumLag;
    uint64_t catchUp = 0;
};

}  // namespace tevra
