#pragma once
// Memory of one message being prepared, owned by the connection that handed it out. The caller fills it and passes
// it back with NetworkConnection::Send, which takes it over whatever the outcome; it never deletes it itself.

#include <cstdint>

namespace CloudTransportLayer {

class TransmissionBuffer {
public:
    // Where the message goes; size receives the buffer's capacity. The capacity is what the caller may fill: on a
    // transport with fixed message slots it can be less than was asked for.
    virtual void* GetData(uint64_t* size) = 0;

protected:
    virtual ~TransmissionBuffer() = default;
};

}  // namespace CloudTransportLayer
