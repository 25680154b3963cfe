#pragma once
// The message memory of the in-process transport: byte arrays that move between the two ends of a pair without a
// copy. The sender fills an array, the receiver reads the same one, and after its release it goes back to the
// sender for reuse, so that a steady stream allocates nothing once a few arrays circulate.

#include "Networking/Transport/ReceptionBuffer.h"
#include "Networking/Transport/TransmissionBuffer.h"

#include <cstddef>
#include <vector>

namespace CloudTransportLayer {

struct InProcessMessage {
    std::vector<std::byte> bytes;
    bool frameEnd = false;
};

// An end's one buffer of each kind: empty, or holding the message being prepared (or read).
struct InProcessBufferImpl {
    InProcessMessage message;
    bool holdsMessage = false;

    void* Data(uint64_t* size)
    {
        if (size) *size = message.bytes.size();
        return message.bytes.data();
    }
};

class InProcessTxBuffer final : public InProcessBufferImpl, public TransmissionBuffer {
public:
    void* GetData(uint64_t* size) override { return Data(size); }
};

class InProcessRxBuffer final : public InProcessBufferImpl, public ReceptionBuffer {
public:
    void* GetData(uint64_t* size) override { return Data(size); }
};

}  // namespace CloudTransportLayer
