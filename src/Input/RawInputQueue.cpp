/*
 * Keeps raw-input packets in a growing ring buffer under consecutive numbers that serve as their
 * handles, so finding one is a subtraction. Append, Read, Count and Capacity take the lock; Grow
 * and Find rely on their caller holding it.
 */
#include "Input/RawInputQueue.h"

#include "Input/SlimLock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tevra {

constinit RawInputQueue PendingRawInput;

namespace {

constexpr UINT RecordSize = sizeof(RAWINPUT);

}  // namespace

bool RawInputQueue::Grow()
{
    // Capacity starts at 4 and doubles up to MaxRecords; at that limit the next test fails.
    size_t grown = capacity ? std::min(capacity * 2, MaxRecords) : 4;
    if (grown <= capacity) return false;
    RAWINPUT* moved = new (std::nothrow) RAWINPUT[grown];
    if (!moved) return false;
    // Copies oldest first, which unrolls a wrapped ring so that first can restart at 0.
    for (size_t i = 0; i < count; ++i) moved[i] = records[(first + i) % capacity];
    delete[] records;
    records = moved;
    capacity = grown;
    first = 0;
    return true;
}

uint32_t RawInputQueue::Append(RAWINPUT record)
{
    ExclusiveSlimLock held(lock);
    record.header.wParam = ++sequence;
    if (count == capacity && !Grow()) {
        if (!capacity) return sequence;  // no storage at all: the record is lost
        // Full and unable to grow: the oldest packet makes room.
        first = (first + 1) % capacity;
        --count;
    }
    records[(first + count) % capacity] = record;
    ++count;
    return sequence;
}

std::optional<size_t> RawInputQueue::Find(HRAWINPUT handle) const
{
    if (!count) return std::nullopt;
    uintptr_t number = reinterpret_cast<uintptr_t>(handle);
    if (number > UINT32_MAX) return std::nullopt;
    // Unsigned wrap-around handles both ends: handle 1 with 0xFFFFFFFF in front gives offset 2,
    // while a number just before the front one becomes huge and is refused.
    uint32_t offset = static_cast<uint32_t>(number) - static_cast<uint32_t>(records[first].header.wParam);
    if (offset >= count) return std::nullopt;
    return offset;
}

std::optional<UINT> RawInputQueue::Read(HRAWINPUT handle, void* data, UINT* size)
{
    ExclusiveSlimLock held(lock);
    std::optional<size_t> offset = Find(handle);
    if (!offset) return std::nullopt;
    if (!data) {
        if (!size) return std::nullopt;
        *size = RecordSize;
        return 0;
    }
    // Drops the packets before this one but keeps it, so the same handle can be read again. A size
    // query returns earlier and drops nothing.
    first = (first + *offset) % capacity;
    count -= *offset;
    UINT copied = RecordSize;
    if (size) {
        copied = std::min(*size, RecordSize);
        if (*size > RecordSize) *size = RecordSize;
    }
    std::memcpy(data, &records[first], copied);
    return copied;
}

size_t RawInputQueue::Count() const
{
    ExclusiveSlimLock held(lock);
    return count;
}

size_t RawInputQueue::Capacity() const
{
    ExclusiveSlimLock held(lock);
    return capacity;
}

}  // namespace tevra
