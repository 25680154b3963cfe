#pragma once
// Process-wide counters that the graphics and transport code add to and the performance monitoring samples. They
// live down here so that every room can reach them; additions are relaxed atomics, since several threads add.

#include <atomic>
#include <cstdint>

namespace tevra {

// Frames presented: Present adds 1 after each frame's end-of-frame flush.
inline std::atomic<uint64_t> FrameCounter{0};

// Bytes the transports handed to the network and received from it, never reset.
inline std::atomic<uint64_t> TransportBytesSent{0};
inline std::atomic<uint64_t> TransportBytesReceived{0};

inline void AddTransportBytesSent(uint64_t bytes)
{
    TransportBytesSent.fetch_add(bytes, std::memory_order_relaxed);
}

inline void AddTransportBytesReceived(uint64_t bytes)
{
    TransportBytesReceived.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace tevra
