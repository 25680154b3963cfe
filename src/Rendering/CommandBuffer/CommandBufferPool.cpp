#include "Rendering/CommandBuffer/CommandBufferPool.h"

namespace tevra {

CommandBufferPool& CommandBufferPool::Instance()
{
    // Never destroyed: at process exit, threads that were killed may still have held its memory.
    static CommandBufferPool* const pool = new CommandBufferPool();
    return *pool;
}

namespace {

// Sets the pool up while the library is loaded, before any command buffer or connection exists.
[[maybe_unused]] CommandBufferPool& LoadTimePool = CommandBufferPool::Instance();

}  // namespace

CommandBufferPool::CommandBufferPool(size_t chunkCount, int64_t heapLimit) : heapLimit(heapLimit)
{
    if (chunkCount > ChunkCount) chunkCount = ChunkCount;
    heap = HeapCreate(0, 0, 0);
    if (!heap) return;
    ULONG lowFragmentation = 2;
    HeapSetInformation(heap, HeapCompatibilityInformation, &lowFragmentation, sizeof(lowFragmentation));
    // Not zeroed and not touched: the chunks stay virtual until a block is written into them.
    region = static_cast<std::byte*>(HeapAlloc(heap, 0, ChunkSize * chunkCount));
    if (!region) return;  // no chunks at all; every request goes to the heap
    regionChunks = chunkCount;
    for (size_t i = 0; i < chunkCount; ++i) freeChunks[i] = region + i * ChunkSize;
    freeCount = chunkCount;
}

bool CommandBufferPool::IsChunk(const void* block) const
{
    auto* address = static_cast<const std::byte*>(block);
    return region && address >= region && address < region + regionChunks * ChunkSize;
}

size_t CommandBufferPool::FreeChunkCount() const
{
    AcquireSRWLockShared(&freeLock);
    size_t count = freeCount;
    ReleaseSRWLockShared(&freeLock);
    return count;
}

void* CommandBufferPool::TakeChunk()
{
    void* chunk = nullptr;
    AcquireSRWLockExclusive(&freeLock);
    if (freeCount > 0) {
        chunk = freeChunks[freeHead];
        freeHead = (freeHead + 1) % ChunkCount;
        --freeCount;
    }
    ReleaseSRWLockExclusive(&freeLock);
    return chunk;
}

void CommandBufferPool::ReturnChunk(void* chunk)
{
    AcquireSRWLockExclusive(&freeLock);
    // Every chunk is either out or in the ring, so the ring never overflows.
    freeChunks[(freeHead + freeCount) % ChunkCount] = chunk;
    ++freeCount;
    ReleaseSRWLockExclusive(&freeLock);
}

void* CommandBufferPool::HeapAllocate(size_t size)
{
    void* block = nullptr;
    if (heap && size <= uint64_t(heapLimit) && HeapBytesInUse() <= heapLimit - int64_t(size)) {
        block = HeapAlloc(heap, 0, size);
        if (!block) {
            HeapCompact(heap, 0);
            block = HeapAlloc(heap, 0, size);
        }
    }
    if (!block) {
        refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    heapBytesInUse.fetch_add(static_cast<int64_t>(HeapSize(heap, 0, block)), std::memory_order_relaxed);
    return block;
}

void* CommandBufferPool::Allocate(size_t size)
{
    if (size <= ChunkSize) {
        if (void* chunk = TakeChunk()) return chunk;
    }
    return HeapAllocate(size);
}

void* CommandBufferPool::Reallocate(void* block, size_t size)
{
    if (!block || IsChunk(block)) return block;
    auto before = static_cast<int64_t>(HeapSize(heap, 0, block));
    void* moved = HeapReAlloc(heap, 0, block, size);
    if (!moved) return block;
    auto after = static_cast<int64_t>(HeapSize(heap, 0, moved));
    heapBytesInUse.fetch_add(after - before, std::memory_order_relaxed);
    return moved;
}

void CommandBufferPool::Free(void* block)
{
    if (!block) return;
    if (IsChunk(block)) {
        ReturnChunk(block);
        return;
    }
    heapBytesInUse.fetch_sub(static_cast<int64_t>(HeapSize(heap, 0, block)), std::memory_order_relaxed);
    HeapFree(heap, 0, block);
}

}  // namespace tevra
