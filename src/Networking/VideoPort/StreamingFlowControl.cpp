// The in-flight byte limit: frames may run ahead of the player's acknowledgements by about one minimal round trip's
// worth of frames (plus two), scaled down while the smoothed delay exceeds the round trip.

#include "Networking/VideoPort/CloudClientStreamingContext.h"

#include <algorithm>
#include <limits>

namespace tevra {
namespace {

uint32_t TruncateToU32(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967040.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

}  // namespace

void CloudClientStreamingContext::UpdateFlowState()
{
    flowOpen = inFlightBytes < inFlightLimit;
    if (flowOpen) WakeAllConditionVariable(&flowChanged);
}

void CloudClientStreamingContext::ResetFlowControl()
{
    AcquireSRWLockExclusive(&flowLock);
    inFlightBytes = 0;
    inFlightLimit = 0;
    averageFrameBytes = 0.0f;
    minRoundTrip = 0.0f;
    smoothedDelay = 0.0f;
    quality = 1.0f;
    flowOpen = false;
    roundTrips.Refill();
    ReleaseSRWLockExclusive(&flowLock);
    SendFlowControlState(flowControlEnabled.load());
}

void CloudClientStreamingContext::AddInFlightBytes(uint32_t bytes)
{
    AcquireSRWLockExclusive(&flowLock);
    inFlightBytes = bytes > std::numeric_limits<uint32_t>::max() - inFlightBytes ? std::numeric_limits<uint32_t>::max()
                                                                                 : inFlightBytes + bytes;
    UpdateFlowState();
    ReleaseSRWLockExclusive(&flowLock);
    averageFrameBytes = float(bytes) * 0.1f + averageFrameBytes * 0.9f;
}

void CloudClientStreamingContext::AcknowledgeBytes(uint32_t bytes)
{
    if (bytes == 0) return;
    AcquireSRWLockExclusive(&flowLock);
    // A count above what is in flight empties it rather than wrapping round.
    inFlightBytes = bytes >= inFlightBytes ? 0 : inFlightBytes - bytes;
    UpdateFlowState();
    ReleaseSRWLockExclusive(&flowLock);
}

void CloudClientStreamingContext::AddDelaySample(float roundTrip, float delay)
{
    if (roundTrip > 0.0f) minRoundTrip = roundTrips.Add(roundTrip);
    if (delay > 0.0f) smoothedDelay = smoothedDelay * 0.9f + delay * 0.1f;
}

void CloudClientStreamingContext::StreamingFlowControl()
{
    if (!flowControlEnabled.load()) {
        quality = 1.0f;
        return;
    }
    {
        // An idle or unbound context holds nothing back.
        CriticalSectionLock guard(socket.lock);
        if (!ConnectionLive() || boundConnection == 0 || boundConnection != connection.load()) return;
    }
    constexpr float MinExcess = 1.0f / 15.0f;
    float excess = std::clamp(smoothedDelay - minRoundTrip, MinExcess, 0.2f);
    quality = std::max(1.0f - 7.5f * (excess - MinExcess), 0.4f);
    uint32_t target = TruncateToU32((minRoundTrip * 30.0f + 2.0f) * averageFrameBytes);
    uint32_t limit = std::max(TruncateToU32(float(target) * quality), MinInFlightLimit);

    AcquireSRWLockExclusive(&flowLock);
    if (limit != inFlightLimit) {
        inFlightLimit = limit;
        UpdateFlowState();
    }
    ULONGLONG deadline = GetTickCount64() + FlowWaitMs;
    while (!flowOpen && flowControlEnabled.load()) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        if (!SleepConditionVariableSRW(&flowChanged, &flowLock, DWORD(deadline - now), 0)) break;
    }
    ReleaseSRWLockExclusive(&flowLock);
}

}  // namespace tevra
