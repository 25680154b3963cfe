#pragma once
// Memory of one received message, owned by the connection that handed it out. Callers give it back with
// NetworkConnection::ReleaseReceptionBuffer and never delete it themselves.

#include <cstdint>

namespace CloudTransportLayer {

class ReceptionBuffer {
public:
    // The message bytes; size receives the message's length.
    virtual void* GetData(uint64_t* size) = 0;

protected:
    virtual ~ReceptionBuffer() = default;
};

}  // namespace CloudTransportLayer
