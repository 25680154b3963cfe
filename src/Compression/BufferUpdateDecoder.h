#pragma once
// The stateless decoder of one received buffer update. The update comes from the other side of the stream, so it is
// checked whole against the payload's length and the destination's size (every index, every run, the tail) before
// the first byte is written: a malformed update is reported and changes nothing.

#include "Compression/CloudBufferCompressionMode.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

class BufferUpdateDecoder {
public:
    // mode: the word as received, any value; encoded: the payload as received, which may be longer than the update
    // (records are padded to 4 bytes).
    BufferUpdateDecoder(uint32_t mode, uint32_t count, std::span<const std::byte> encoded)
        : mode(static_cast<CloudBufferCompressionMode>(mode)), count(count), encoded(encoded)
    {
    }

    // True when the update is well formed and fits a destination of destinationSize bytes; reports otherwise.
    bool Check(size_t destinationSize);

    // Writes a checked update. For modes 2 to 4 also gives the changed range [firstByte, endByte) of destination.
    void Apply(std::span<uint8_t> destination, uint32_t* firstByte, uint32_t* endByte) const;

private:
    bool CheckIndexForm(size_t destinationSize);
    void ApplyIndexForm(std::span<uint8_t> destination, uint32_t* firstByte, uint32_t* endByte) const;
    uint32_t Entry(uint32_t i) const;

    CloudBufferCompressionMode mode;
    uint32_t count;
    std::span<const std::byte> encoded;
    bool checked = false;

    // Parts of an index form, found by the check.
    const IndexModeLayout* layout = nullptr;
    uint32_t tailLength = 0;
    std::span<const std::byte> list, units, tail;

    // The run stream of DYNAMIC_128.
    std::span<const std::byte> stream;
};

// Checks and applies one update to destination; false (reported, nothing written) when it is malformed or does not
// fit. The range outputs may be null and are written for modes 2 to 4 only.
bool DecodeBufferUpdate(uint32_t mode, uint32_t count, std::span<const std::byte> encoded,
                        std::span<uint8_t> destination, uint32_t* firstByte = nullptr, uint32_t* endByte = nullptr);

}  // namespace tevra
