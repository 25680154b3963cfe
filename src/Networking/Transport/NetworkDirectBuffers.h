#pragma once
// The NetworkDirect transport's message buffers: views of one slot of the connection's registered region each.
// They live in the connection's arrays, so giving one back frees nothing.

#include "Networking/Transport/ReceptionBuffer.h"
#include "Networking/Transport/TransmissionBuffer.h"

#include <cstddef>
#include <cstdint>

namespace CloudTransportLayer {

struct NetworkDirectSlotView {
    std::byte* data = nullptr;
    uint64_t size = 0;
    int32_t slot = 0;

    void* Data(uint64_t* sizeOut)
    {
        if (sizeOut) *sizeOut = size;
        return data;
    }
};

class ReceptionBufferImpl final : public NetworkDirectSlotView, public ReceptionBuffer {
public:
    void* GetData(uint64_t* size) override { return Data(size); }
};

class TransmissionBufferImpl final : public NetworkDirectSlotView, public TransmissionBuffer {
public:
    void* GetData(uint64_t* size) override { return Data(size); }
};

}  // namespace CloudTransportLayer
