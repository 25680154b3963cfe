#pragma once
// The raw-input packets that the player sent and the game has not read yet, as 64-bit RAWINPUT records of 48 bytes.
// Each record is numbered by a sequence counter; its number is its HRAWINPUT handle and stands in its header's
// wParam. The socket manager thread appends and game threads read under one lock. Records are removed from the front
// only, so the queue always holds consecutive numbers, and a handle is found by its distance from the first.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tevra {

static_assert(sizeof(RAWINPUT) == 48);

class RawInputQueue {
public:
    // Above the 10000 messages that a thread's queue holds: a game that never reads raw input cannot make it grow
    // further, and the oldest record gives way.
    static constexpr size_t MaxRecords = 16384;

    // Numbers record, stores the number in its wParam and appends it; the number is the new record's handle. A ring
    // that cannot grow (full at MaxRecords, or out of memory) drops its oldest record first.
    uint32_t Append(RAWINPUT record);

    // Serves GetRawInputData(handle, RID_INPUT, data, size) for a queued handle: records older than it are removed,
    // and the record is copied (it stays first, so a second read finds it again). A size query (no data) sets *size
    // to 48 and answers 0. Nothing, and nothing removed, when the handle is not queued.
    std::optional<UINT> Read(HRAWINPUT handle, void* data, UINT* size);

    size_t Count() const;
    size_t Capacity() const;

private:
    mutable SRWLOCK lock = SRWLOCK_INIT;
    RAWINPUT* records = nullptr;  // never freed: game threads may read until the process ends
    size_t capacity = 0;
    size_t first = 0;
    size_t count = 0;
    uint32_t sequence = 0;

    bool Grow();
    std::optional<size_t> Find(HRAWINPUT handle) const;
};

extern constinit RawInputQueue PendingRawInput;

}  // namespace tevra
