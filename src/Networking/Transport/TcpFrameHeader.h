#pragma once
// The TCP wire format: every frame is this 8-byte header (little-endian) and its payload. A ping carries the pinging
// side's clock in seconds as an f64; its pong carries the same 8 bytes back. Only size 8 with kind 2 or 3 is a ping
// or a pong; every other frame is a message, whose frame-end flag is bit 0 of the kind.

#include "Common/Utility/ByteReader.h"

#include <cstdint>

namespace CloudTransportLayer {

enum TcpFrameKind : uint32_t {
    TcpFrameMessage = 0,
    TcpFrameMessageFrameEnd = 1,
    TcpFramePing = 2,
    TcpFramePong = 3,
};

struct TcpFrameHeader {
    uint32_t size;
    uint32_t kind;

    bool IsPing() const { return size == sizeof(double) && kind == TcpFramePing; }
    bool IsPong() const { return size == sizeof(double) && kind == TcpFramePong; }
    bool EndsFrame() const { return (kind & 1) != 0; }
};
static_assert(sizeof(TcpFrameHeader) == 8);

// The largest message a peer may send: the LZ4 bound of the largest legal command block (2^28 + 28 bytes) behind
// the 24-byte session header. A larger size is a broken peer, not a big frame.
inline constexpr uint64_t LargestCommandBlockBytes = (uint64_t{1} << 28) + 28;
inline constexpr uint64_t MaxTcpMessageBytes = LargestCommandBlockBytes + LargestCommandBlockBytes / 255 + 16 + 24;
static_assert(MaxTcpMessageBytes == 269488212);

inline bool ReadTcpFrameHeader(const void* bytes, TcpFrameHeader& out)
{
    tevra::ByteReader reader(bytes, sizeof(TcpFrameHeader));
    return reader.Read(out.size) && reader.Read(out.kind);
}

}  // namespace CloudTransportLayer
