#pragma once
// What the two ends of an in-process pair share. It lives until both ends are gone, so that an end whose peer has
// been destroyed still finds the peer's queues, locks and counts, sees the pair broken and returns at once.

#include "Networking/Transport/InProcessBuffers.h"
#include "Networking/Transport/RingQueue.h"
#include "Networking/Transport/SlimLock.h"

#include <atomic>
#include <cstdint>

namespace CloudTransportLayer {

class InProcessPair {
public:
    // One end's queues. An operation holds one lock at a time: a send leaves its own txLock before it takes the
    // peer's rxLock, a release leaves its own rxLock before it takes the peer's txLock.
    struct Side {
        // Arrays that came back from the peer, waiting to be reused for sending; and this end's txBuffer.
        SlimLock txLock;
        RingQueue<InProcessMessage> freeArrays;

        // Messages from the peer not yet received; and this end's rxBuffer.
        SlimLock rxLock;
        RingQueue<InProcessMessage> inbound;
        ConditionVariable inboundReady;

        SlimLock creditLock;
        int64_t credits = 0;
        ConditionVariable creditGiven;
    };

    static constexpr int64_t MaxCredits = 0x7FFFFFFF;

    explicit InProcessPair(int64_t initialCredits)
    {
        for (Side& side : sides) side.credits = initialCredits;
    }
    InProcessPair(const InProcessPair&) = delete;
    InProcessPair& operator=(const InProcessPair&) = delete;

    bool IsBroken() const { return broken.load(std::memory_order_acquire); }

    // For good: every receive and credit wait on either end, now or later, returns.
    void Break()
    {
        if (broken.exchange(true, std::memory_order_acq_rel)) return;
        for (Side& side : sides) {
            // Through each lock, so that a waiter that has just seen the pair whole cannot miss the wake-up.
            side.rxLock.Lock();
            side.rxLock.Unlock();
            side.inboundReady.WakeAll();
            side.creditLock.Lock();
            side.creditLock.Unlock();
            side.creditGiven.WakeAll();
        }
    }

    Side sides[2];

private:
    std::atomic<bool> broken{false};
};

}  // namespace CloudTransportLayer
