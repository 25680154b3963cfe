/*
 * Message memory comes from and goes back to the function pair in currentAllocator: malloc and
 * free until SetMessageAllocator replaces both.
 */
#include "Networking/Transport/MessageMemory.h"

#include <cstdlib>

namespace CloudTransportLayer {

namespace {

void* HeapAllocate(size_t size)
{
    return std::malloc(size);
}

void HeapFree(void* block)
{
    std::free(block);
}

MessageAllocator currentAllocator{HeapAllocate, HeapFree};

}  // namespace

void SetMessageAllocator(const MessageAllocator& allocator)
{
    currentAllocator = allocator;
}

void* AllocateMessageMemory(size_t size)
{
    return currentAllocator.allocate(size);
}

void FreeMessageMemory(void* block)
{
    // Null stops here, so an installed free function need not handle it.
    if (block != nullptr) currentAllocator.free(block);
}

}  // namespace CloudTransportLayer
