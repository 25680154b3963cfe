#pragma once
// The wire format of one session message: this header, then one LZ4 block (block format, no frame) holding the body,
// a command block. The message is exactly what one transport send carries. All fields are little-endian, and a
// received header is copied out, never read in place.

#include <cstdint>

namespace tevra {

struct SessionMessageHeader {
    uint32_t senderTick;           // the sender's millisecond tick count when the message was built
    uint32_t uncompressedSize;     // the body's size before compression
    double timeBeforeCompression;  // GlobalClock seconds
    double timeAfterCompression;   // GlobalClock seconds; meaningless in the command recording
};
static_assert(sizeof(SessionMessageHeader) == 24);

constexpr uint32_t SessionMessageHeaderSize = sizeof(SessionMessageHeader);

// LZ4's worst case for a body of size bytes, 0 for a body that LZ4 cannot take.
constexpr uint64_t SessionCompressBound(uint64_t size)
{
    return size <= 0x7E000000 ? size + size / 255 + 16 : 0;
}

}  // namespace tevra
