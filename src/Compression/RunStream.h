#pragma once
// The slot layout of a DYNAMIC_128 run stream: 16-byte slots that hold either a control group (16 control bytes) or
// one literal (the new contents of a changed unit). Slot 0 is the first control group and literals start in slot 1.
// When a group is full and another control byte comes, the next group takes the next free slot, which lies after
// every literal written so far; a reader that walks control bytes and literals in order finds it there.

#include "Compression/CloudBufferCompressionMode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tevra {

// Writes a stream into memory that the caller sized for the worst case.
class RunStreamWriter {
public:
    explicit RunStreamWriter(std::byte* stream) : stream(stream) { OpenGroup(0); }

    // The place of the next control byte; a changed run reserves its byte before its literals follow.
    std::byte* ReserveControl()
    {
        if (groupUsed == RunStreamSlotBytes) OpenGroup(nextSlot++);
        return stream + groupSlot * RunStreamSlotBytes + groupUsed++;
    }

    void PutControl(uint8_t value) { *ReserveControl() = std::byte{value}; }

    std::byte* NextLiteral() { return stream + size_t(nextSlot++) * RunStreamSlotBytes; }

    // The stream ends after the last control byte when its group is the last slot, else at the end of the last slot.
    uint32_t Length() const
    {
        if (groupSlot + 1 == nextSlot) return groupSlot * RunStreamSlotBytes + groupUsed;
        return nextSlot * RunStreamSlotBytes;
    }

private:
    // The unused rest of a group is zero on the wire.
    void OpenGroup(uint32_t slot)
    {
        groupSlot = slot;
        groupUsed = 0;
        std::memset(stream + size_t(slot) * RunStreamSlotBytes, 0, RunStreamSlotBytes);
    }

    std::byte* stream;
    uint32_t groupSlot = 0;
    uint32_t groupUsed = 0;
    uint32_t nextSlot = 1;
};

// Reads a received stream; every control byte and literal is checked to lie inside it.
class RunStreamReader {
public:
    explicit RunStreamReader(std::span<const std::byte> stream) : stream(stream) {}

    bool NextControl(uint8_t& value)
    {
        if (groupUsed == RunStreamSlotBytes) {
            groupStart = literalSlot * RunStreamSlotBytes;
            ++literalSlot;
            groupUsed = 0;
        }
        uint64_t at = groupStart + groupUsed;
        if (at >= stream.size()) return false;
        value = static_cast<uint8_t>(stream[at]);
        ++groupUsed;
        return true;
    }

    // The next count literals, 16 bytes each.
    bool TakeLiterals(uint32_t count, std::span<const std::byte>& out)
    {
        uint64_t start = literalSlot * RunStreamSlotBytes;
        uint64_t bytes = uint64_t(count) * RunStreamSlotBytes;
        if (start > stream.size() || stream.size() - start < bytes) return false;
        out = stream.subspan(start, bytes);
        literalSlot += count;
        return true;
    }

private:
    std::span<const std::byte> stream;
    uint64_t groupStart = 0;
    uint32_t groupUsed = 0;
    uint64_t literalSlot = 1;
};

}  // namespace tevra
