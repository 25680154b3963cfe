#include "Utility/Hooks/HookMemory.h"

#include <windows.h>

#include <cstring>

namespace tevra::hooks {
namespace {

constexpr size_t BlockSize = 64 * 1024;
constexpr size_t RecordsPerBlock = BlockSize / HookRecordSize;
constexpr size_t MaxBlocks = 256;
// Short of 2 GiB by a block, so that every byte of a block in reach is in reach.
constexpr uintptr_t Reach = 0x80000000u - 2 * BlockSize;

struct Block {
    uint8_t* base;
    size_t usedRecords;
};

Block blocks[MaxBlocks];
size_t blockCount = 0;

// The address space is walked as numbers; this is where a number becomes a place.
void* AddressAt(uintptr_t at)
{
    return reinterpret_cast<void*>(at);  // NOLINT(performance-no-int-to-ptr)
}

bool InReach(uintptr_t base, uintptr_t address)
{
    return base + BlockSize <= address + Reach && base + Reach >= address;
}

uint8_t* TryAllocate(uintptr_t at)
{
    return static_cast<uint8_t*>(VirtualAlloc(AddressAt(at), BlockSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READ));
}

// Walks the address space from address outwards, below and then above, trying each free allocation unit in reach.
uint8_t* AllocateBlockNear(uintptr_t address)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uintptr_t granularity = system.dwAllocationGranularity;
    const uintptr_t lowest = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
    const uintptr_t highest = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    auto alignDown = [&](uintptr_t value) { return value & ~(granularity - 1); };

    for (uintptr_t at = alignDown(address); at >= lowest && InReach(at, address);) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(AddressAt(at), &region, sizeof(region))) break;
        if (region.State == MEM_FREE) {
            if (uint8_t* block = TryAllocate(at)) return block;
            at -= granularity;
        } else {
            uintptr_t start = alignDown(reinterpret_cast<uintptr_t>(region.AllocationBase));
            if (start < granularity) break;
            at = start - granularity;
        }
    }
    for (uintptr_t at = alignDown(address) + granularity; at + BlockSize <= highest && InReach(at, address);) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(AddressAt(at), &region, sizeof(region))) break;
        if (region.State == MEM_FREE) {
            if (uint8_t* block = TryAllocate(at)) return block;
            at += granularity;
        } else {
            uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
            at = alignDown(end + granularity - 1);
        }
    }
    return nullptr;
}

}  // namespace

uint8_t* FindRecordNear(const void* address)
{
    uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
    for (size_t i = 0; i < blockCount; ++i) {
        Block& block = blocks[i];
        if (block.usedRecords < RecordsPerBlock && InReach(reinterpret_cast<uintptr_t>(block.base), wanted))
            return block.base + block.usedRecords * HookRecordSize;
    }
    if (blockCount == MaxBlocks) return nullptr;
    uint8_t* base = AllocateBlockNear(wanted);
    if (!base) return nullptr;
    blocks[blockCount++] = {base, 0};
    return base;
}

void CommitRecord(uint8_t* record)
{
    for (size_t i = 0; i < blockCount; ++i) {
        Block& block = blocks[i];
        if (record == block.base + block.usedRecords * HookRecordSize) {
            ++block.usedRecords;
            return;
        }
    }
}

bool WriteRecord(uint8_t* record, const void* bytes, size_t count)
{
    DWORD previous = 0;
    if (count > HookRecordSize || !VirtualProtect(record, count, PAGE_EXECUTE_READWRITE, &previous)) return false;
    std::memcpy(record, bytes, count);
    VirtualProtect(record, count, previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), record, count);
    return true;
}

}  // namespace tevra::hooks
