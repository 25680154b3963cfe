#pragma once
// The in-process adapter's listener: it hands out the server ends of the pairs that Connect makes, in the order of
// their creation. Server ends that nobody has accepted belong to it and go with it.

#include "Networking/Transport/NetworkConnectionListener.h"
#include "Networking/Transport/RingQueue.h"
#include "Networking/Transport/SlimLock.h"

#include <atomic>

namespace CloudTransportLayer {

class InProcessAdapter;
class InProcessConnection;

class InProcessListener final : public NetworkConnectionListener {
public:
    explicit InProcessListener(InProcessAdapter* adapter) : adapter(adapter) {}
    // Closes first, then deletes the server ends that were never accepted (their client ends see the pair broken).
    ~InProcessListener() override;

    // Waits without a time-out for a pending pair; null once the listener is closed.
    NetworkConnection* Accept() override;
    // Wakes every Accept and makes later ones return null.
    void Close() override;
    NetworkAdapter* GetAdapter() override;

    // Queues a pair's server end for Accept; false when it cannot be queued (the caller keeps it).
    bool AddPending(InProcessConnection* serverEnd);

private:
    InProcessAdapter* adapter;
    SlimLock lock;
    ConditionVariable pairPending;
    RingQueue<InProcessConnection*> pending;
    bool closed = false;
    std::atomic<int> activeAccepts{0};
};

}  // namespace CloudTransportLayer
