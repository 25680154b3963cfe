#pragma once
// Where the TCP transport takes the memory of its messages from. Start-up points it at the process's message buffer
// pool before the first connection is made; until then, and in tests, the C heap serves.

#include <cstddef>

namespace CloudTransportLayer {

struct MessageAllocator {
    void* (*allocate)(size_t size);  // null when no memory can be had
    void (*free)(void* block);
};

// Not locked: set it once, before any connection exists, since every block must go back to where it came from.
void SetMessageAllocator(const MessageAllocator& allocator);

void* AllocateMessageMemory(size_t size);
void FreeMessageMemory(void* block);

}  // namespace CloudTransportLayer
