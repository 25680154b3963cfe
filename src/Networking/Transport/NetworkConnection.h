#pragma once
// One message connection with send credits. Whole messages go in and come out; the connection owns all message
// memory. One thread sends and one thread receives at a time, and the two may overlap. Owned by its creator and
// destroyed through the virtual destructor once no other thread uses it.

#include "Networking/Transport/NetworkAdapter.h"
#include "Networking/Transport/ReceptionBuffer.h"
#include "Networking/Transport/TransmissionBuffer.h"

#include <cstddef>

namespace CloudTransportLayer {

class NetworkConnection {
public:
    // Connected from construction until the peer goes or a send or receive fails; it never comes back.
    virtual bool IsConnected() = 0;

    // The next message, or null: with wait false at once when none is queued, with wait true once the connection
    // has gone. frameEnd (may be null) receives whether the message ends a frame.
    virtual ReceptionBuffer* Receive(bool wait, bool* frameEnd) = 0;
    // Every buffer from Receive comes back here; null is accepted.
    virtual bool ReleaseReceptionBuffer(ReceptionBuffer* buffer) = 0;

    // The last measured round trip of a ping, 0.0 where nothing is measured.
    virtual double GetLatencyMs() { return 0.0; }

    // A buffer for one message of size bytes, or null. wait is true for session messages and false for pings and
    // pongs; only a transport with fixed slots waits for one to come free. Read the capacity from GetData.
    virtual TransmissionBuffer* AllocateTransmissionBuffer(size_t size, bool wait) = 0;
    // Sends the first size bytes of buffer, which the connection takes over whatever the outcome. False when the
    // message could not be handed on; a size of 0 or above the capacity sends nothing and just gives the buffer back.
    virtual bool Send(TransmissionBuffer* buffer, size_t size, bool frameEnd) = 0;

    // Blocks until one send credit is taken, or the connection has gone.
    virtual void WaitForSendCredit() = 0;
    // Gives the peer one send credit.
    virtual bool SendPing() = 0;

    virtual ~NetworkConnection() = default;
    virtual NetworkAdapter* GetAdapter() = 0;
    virtual bool IsSendDisabled()
    {
        NetworkAdapter* adapter = GetAdapter();
        return adapter != nullptr && adapter->IsSendDisabled();
    }
};

}  // namespace CloudTransportLayer
