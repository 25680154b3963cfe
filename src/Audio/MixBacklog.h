#pragma once
// What the mixer has emitted but not yet passed on: the samples its inputs wrote and, among them, long stretches of
// silence kept only as counts. An advance longer than one tick's share (the silence owed to a player who connects
// minutes after the game started its audio) waits here and leaves over the following ticks, so that the mixer's lock
// is never held for the encoding of minutes of sound and the silence takes no memory.

#include "Audio/CompactingBuffer.h"

#include <cstdint>
#include <vector>

namespace tevra {

class StreamFilter;

class MixBacklog {
public:
    // The next stage gets pieces of at most this many floats (4410 frames), plus a stray float that rides along: the
    // encoder puts a piece on its stack, and a record's size must fit in 24 bits.
    static constexpr uint64_t MaxPieceFloats = 8820;

    MixBacklog();

    bool Empty() const { return runs.empty(); }
    uint64_t Pending() const { return pending; }
    size_t HeldCapacity() const { return held.Capacity(); }

    // Queues count floats of samples, then silence floats of silence. False, and nothing queued, when memory runs out.
    bool Hold(const float* samples, uint64_t count, uint64_t silence);

    // Passes on the oldest floats, at most limit of them (one more when only a stray float would stay behind).
    void PassOn(StreamFilter* next, uint64_t limit);

    // Passes count floats on in pieces of whole frames; a lone float at the end rides with the piece before it, and a
    // block without a frame, which would end the encoder's stream, is never passed on. Null data means silence.
    static void PassOnInPieces(StreamFilter* next, const float* data, uint64_t count);

private:
    // Silence first, then samples from the held floats.
    struct Run {
        uint64_t silence;
        uint64_t samples;
    };

    std::vector<Run> runs;
    CompactingBuffer<float> held;
    uint64_t pending = 0;
};

}  // namespace tevra
