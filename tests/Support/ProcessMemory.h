#pragma once
// How much memory another process holds, for tests that watch a game's growth.

#include <windows.h>

#include <cstdint>

namespace tests {

// The committed private memory of a process: heaps, stacks and everything allocated, written to or not (what Windows
// reports as its pagefile usage; Wine's own figure counts a page only once it has been written).
inline SIZE_T CommittedPrivate(HANDLE process)
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    uintptr_t address = 0;
    while (VirtualQueryEx(process, reinterpret_cast<void*>(address), &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return total;
}

}  // namespace tests
