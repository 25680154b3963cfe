#pragma once
// The process-wide allocator of command blocks and transport messages: 64 chunks of 8 MiB + 1 KiB carved from one
// region of a private heap, and the same heap for larger requests or when every chunk is out. The region is only
// reserved and committed, never written at set-up, so its pages stay virtual until a chunk is used.
//
// It takes no lock of its own that a caller could feel: the free chunks wait in a first-in first-out ring under an
// SRW lock held for a few stores, the heap serialises itself, and the count of heap bytes changes by interlocked
// additions. Game threads, the sender, the reception threads and the render context all use it at once.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tevra {

class CommandBufferPool {
public:
    static constexpr size_t ChunkSize = 0x800400;  // 8 MiB + 1 KiB: a full block with its framing
    static constexpr size_t ChunkCount = 64;
    static constexpr size_t RegionSize = ChunkSize * ChunkCount;

    // The one pool of the process, set up when the library is loaded and never released.
    static CommandBufferPool& Instance();

    // A pool of its own, for tests: fewer chunks, and at most heapLimit bytes from the heap beside them, make
    // exhaustion cheap to reach.
    explicit CommandBufferPool(size_t chunkCount = ChunkCount, int64_t heapLimit = INT64_MAX);
    CommandBufferPool(const CommandBufferPool&) = delete;
    CommandBufferPool& operator=(const CommandBufferPool&) = delete;

    // At least size bytes, or null when the heap cannot grow even after compaction. Any request up to ChunkSize
    // takes a whole chunk while one is free.
    void* Allocate(size_t size);
    // Callers only shrink. A chunk stays where it is; a heap block may move. A shrink that fails leaves the block
    // as it was and returns it.
    void* Reallocate(void* block, size_t size);
    // Takes back memory from Allocate or Reallocate; null is ignored.
    void Free(void* block);

    // The heap sizes of the blocks handed out from the heap outside the region; the sender's back-pressure.
    int64_t HeapBytesInUse() const { return heapBytesInUse.load(std::memory_order_relaxed); }
    // Requests answered with null so far: how often the pool ran dry.
    uint64_t RefusedCount() const { return refused.load(std::memory_order_relaxed); }
    bool IsChunk(const void* block) const;
    size_t FreeChunkCount() const;

private:
    void* TakeChunk();
    void ReturnChunk(void* chunk);
    void* HeapAllocate(size_t size);

    HANDLE heap = nullptr;
    std::byte* region = nullptr;
    size_t regionChunks = 0;

    // The free chunks in the order they came back; a ring as large as the region holds.
    mutable SRWLOCK freeLock = SRWLOCK_INIT;
    void* freeChunks[ChunkCount] = {};
    size_t freeHead = 0;
    size_t freeCount = 0;

    int64_t heapLimit = INT64_MAX;
    std::atomic<int64_t> heapBytesInUse{0};
    std::atomic<uint64_t> refused{0};
};

}  // namespace tevra
