#pragma once
// Timing of received session messages, filled by SessionConnection::Receive for callers that measure the stream.
// The two byte counts only ever grow; resetting them is the caller's business.

#include <cstdint>

namespace tevra {

struct SessionStats {
    double senderTimeBeforeCompression = 0.0;  // from the received header
    double senderTimeAfterCompression = 0.0;   // from the received header
    double receiveTime = 0.0;                  // GlobalClock seconds when the message was taken for decompression
    double decompressedTime = 0.0;             // GlobalClock seconds after decompression
    uint32_t compressedBytes = 0;              // sum of the LZ4 block sizes
    uint32_t uncompressedBytes = 0;            // sum of the uncompressed sizes
};

}  // namespace tevra
