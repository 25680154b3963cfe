#pragma once
// The message sizes an adapter offers, and the number of registered buffers on transports that have them.

#include <cstdint>

namespace CloudTransportLayer {

struct NetworkBufferLimit {
    uint32_t bufferCount;
    uint64_t maxBytes;
};

struct NetworkAdapterLimits {
    NetworkBufferLimit transmission;
    NetworkBufferLimit reception;
};

// What the adapter factory gives every adapter: two buffers of 8 MiB each way. On TCP only a sizing hint: a larger
// message still travels whole.
inline constexpr NetworkAdapterLimits DefaultNetworkAdapterLimits{{2, 0x800000}, {2, 0x800000}};

}  // namespace CloudTransportLayer
