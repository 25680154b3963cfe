#pragma once
// One end of an in-process pair: messages sent on one end queue on the other, received arrays go back to the
// sender for reuse, and send credits pace the game (each end starts with Cloud.Local.MaxRenderingFrames; SendPing
// gives the peer one). The pair is connected until either end is destroyed.

#include "Networking/Transport/InProcessBuffers.h"
#include "Networking/Transport/InProcessPair.h"
#include "Networking/Transport/NetworkConnection.h"

#include <memory>

namespace CloudTransportLayer {

class InProcessConnection final : public NetworkConnection {
public:
    // side is 0 for the client end and 1 for the server end of pair.
    InProcessConnection(NetworkAdapter* adapter, std::shared_ptr<InProcessPair> pair, int side);
    // Breaks the pair; the shared state goes with the second end.
    ~InProcessConnection() override;

    bool IsConnected() override;
    ReceptionBuffer* Receive(bool wait, bool* frameEnd) override;
    bool ReleaseReceptionBuffer(ReceptionBuffer* buffer) override;
    TransmissionBuffer* AllocateTransmissionBuffer(size_t size, bool wait) override;
    bool Send(TransmissionBuffer* buffer, size_t size, bool frameEnd) override;
    void WaitForSendCredit() override;
    bool SendPing() override;
    NetworkAdapter* GetAdapter() override { return adapter; }

private:
    InProcessPair::Side& Own() { return pair->sides[side]; }
    InProcessPair::Side& Peer() { return pair->sides[1 - side]; }

    NetworkAdapter* adapter;
    std::shared_ptr<InProcessPair> pair;
    int side;
    // Each end prepares one message at a time and reads one message at a time.
    InProcessTxBuffer txBuffer;
    InProcessRxBuffer rxBuffer;
};

}  // namespace CloudTransportLayer
