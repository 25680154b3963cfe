#include "Audio/MixBacklog.h"

#include "Audio/StreamFilter.h"

#include <algorithm>

namespace tevra {
namespace {

// Held floats kept between catch-ups; beyond this the storage is given back once the backlog is empty.
constexpr size_t HeldReserve = 4 * MixBacklog::MaxPieceFloats;

// Shorter silences are held as samples, so that a catch-up of ticks with silent inputs stays one run.
constexpr uint64_t CountedSilence = MixBacklog::MaxPieceFloats;

const float Silence[MixBacklog::MaxPieceFloats + 1] = {};

}  // namespace

MixBacklog::MixBacklog()
{
    runs.reserve(4);
    held.Reserve(HeldReserve);
}

bool MixBacklog::Hold(const float* samples, uint64_t count, uint64_t silence)
{
    uint64_t copied = count + (silence <= CountedSilence ? silence : 0);
    if (copied == 0 && silence == 0) return true;
    float* at = held.Append(nullptr, size_t(copied));
    if (!at) return false;
    if (count) std::copy_n(samples, size_t(count), at);
    if (copied) {
        if (runs.empty()) runs.push_back({0, 0});
        runs.back().samples += copied;
    }
    if (copied == count && silence) {
        if (runs.empty() || runs.back().samples != 0) runs.push_back({0, 0});
        runs.back().silence += silence;
    }
    pending += count + silence;
    return true;
}

void MixBacklog::PassOn(StreamFilter* next, uint64_t limit)
{
    while (limit != 0 && !runs.empty()) {
        Run& run = runs.front();
        uint64_t& left = run.silence ? run.silence : run.samples;
        uint64_t share = std::min(left, limit);
        if (left - share == 1) ++share;
        PassOnInPieces(next, run.silence ? nullptr : held.Unread(), share);
        if (!run.silence) held.Consume(size_t(share));
        left -= share;
        pending -= share;
        limit -= std::min(limit, share);
        if (run.silence == 0 && run.samples == 0) runs.erase(runs.begin());
    }
    if (runs.empty()) {
        held.Clear();
        held.ShrinkTo(HeldReserve);
    }
}

void MixBacklog::PassOnInPieces(StreamFilter* next, const float* data, uint64_t count)
{
    if (!next) return;
    for (uint64_t done = 0; count - done >= 2;) {
        uint64_t piece = std::min(MaxPieceFloats, count - done);
        if (count - done - piece == 1) ++piece;
        next->Process(data ? data + done : Silence, uint32_t(piece * sizeof(float)));
        done += piece;
    }
}

}  // namespace tevra
