#include "Utility/Hooks/EntryPatch.h"

#include <windows.h>

#include <cstring>

namespace tevra::hooks {
namespace {

bool CompareExchange16(uint64_t* target, uint64_t (&expected)[2], const uint64_t (&desired)[2])
{
    bool exchanged;
    asm volatile("lock cmpxchg16b %1"
                 : "=@ccz"(exchanged), "+m"(*reinterpret_cast<volatile __int128*>(target)), "+a"(expected[0]),
                   "+d"(expected[1])
                 : "b"(desired[0]), "c"(desired[1])
                 : "memory");
    return exchanged;
}

// Replaces `count` bytes at offset of the aligned unit by one atomic store of the whole unit.
void StoreInUnit(uint8_t* unit, size_t unitSize, size_t offset, const uint8_t* bytes, size_t count)
{
    uint64_t* words = reinterpret_cast<uint64_t*>(unit);
    if (unitSize == 8) {
        uint64_t value = __atomic_load_n(words, __ATOMIC_ACQUIRE);
        std::memcpy(reinterpret_cast<uint8_t*>(&value) + offset, bytes, count);
        __atomic_store_n(words, value, __ATOMIC_SEQ_CST);
        return;
    }
    uint64_t expected[2] = {__atomic_load_n(&words[0], __ATOMIC_ACQUIRE), __atomic_load_n(&words[1], __ATOMIC_ACQUIRE)};
    for (;;) {
        uint64_t desired[2] = {expected[0], expected[1]};
        std::memcpy(reinterpret_cast<uint8_t*>(desired) + offset, bytes, count);
        if (CompareExchange16(words, expected, desired)) return;
    }
}

}  // namespace

bool WriteEntryJump(uint8_t* entry, const uint8_t* destination)
{
    int64_t displacement = destination - (entry + EntryPatchLength);
    if (displacement < INT32_MIN || displacement > INT32_MAX) return false;
    uint8_t jump[EntryPatchLength] = {0xE9};
    int32_t narrow = static_cast<int32_t>(displacement);
    std::memcpy(jump + 1, &narrow, sizeof(narrow));

    uintptr_t address = reinterpret_cast<uintptr_t>(entry);
    size_t unitSize = (address & 7) + EntryPatchLength <= 8 ? 8 : (address & 15) + EntryPatchLength <= 16 ? 16 : 0;
    if (unitSize == 0) return false;
    uint8_t* unit = entry - (address & (unitSize - 1));

    // The page keeps execute access while it is writable: other threads may be running it.
    DWORD previous = 0;
    if (!VirtualProtect(unit, unitSize, PAGE_EXECUTE_READWRITE, &previous)) return false;
    StoreInUnit(unit, unitSize, entry - unit, jump, sizeof(jump));
    VirtualProtect(unit, unitSize, previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), unit, unitSize);
    return true;
}

}  // namespace tevra::hooks
