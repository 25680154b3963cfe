// The message buffer pool: which requests a chunk serves and which the heap, the count of heap bytes that the
// sender's back-pressure reads, first-in first-out reuse of chunks, and a region that costs no memory until used.

#include "Rendering/CommandBuffer/CommandBufferPool.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using tevra::CommandBufferPool;

// Drives the pool through Allocate, Reallocate and Free and reads the result back from its
// counters. Each test builds its own pool, so the counts start from a known state. A request of up
// to ChunkSize bytes takes a chunk while one is free; larger ones, and small ones once the chunks
// are out, go to the heap, and HeapBytesInUse covers that heap part alone.
TEST(CommandBufferPool, ChunksServeUpToTheirSizeAndTheHeapTheRest)
{
    CommandBufferPool pool(2);
    struct Case {
        size_t size;
        bool chunk;
    } cases[] = {{1, true}, {CommandBufferPool::ChunkSize, true}, {CommandBufferPool::ChunkSize + 1, false}};
    for (const Case& c : cases) {
        void* block = pool.Allocate(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(pool.IsChunk(block), c.chunk) << c.size;
        EXPECT_EQ(pool.HeapBytesInUse() > 0, !c.chunk) << c.size;
        std::memset(block, 0xAB, c.size);
        pool.Free(block);
        EXPECT_EQ(pool.HeapBytesInUse(), 0) << c.size;
        EXPECT_EQ(pool.FreeChunkCount(), 2u) << c.size;
    }
}

TEST(CommandBufferPool, WithEveryChunkOutSmallRequestsComeFromTheHeapAndAreCounted)
{
    CommandBufferPool pool(2);
    void* first = pool.Allocate(100);
    void* second = pool.Allocate(100);
    ASSERT_TRUE(pool.IsChunk(first) && pool.IsChunk(second));
    void* fromHeap = pool.Allocate(100);
    ASSERT_NE(fromHeap, nullptr);
    EXPECT_FALSE(pool.IsChunk(fromHeap));
    int64_t counted = pool.HeapBytesInUse();
    // At least 100 and not exactly 100: the count may be larger than the size asked for.
    EXPECT_GE(counted, 100);

    // Shrinking: a chunk stays put; a heap block's count follows its new heap size.
    EXPECT_EQ(pool.Reallocate(first, 10), first);
    void* large = pool.Allocate(1 << 20);
    int64_t withLarge = pool.HeapBytesInUse();
    void* shrunk = pool.Reallocate(large, 1000);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_LT(pool.HeapBytesInUse(), withLarge);
    // The 100-byte heap block is still out, so its count stays in the sum next to the 1000 bytes
    // or more of the shrunk block.
    EXPECT_GE(pool.HeapBytesInUse(), counted + 1000);
    pool.Free(shrunk);
    EXPECT_EQ(pool.HeapBytesInUse(), counted);
    pool.Free(fromHeap);
    EXPECT_EQ(pool.HeapBytesInUse(), 0);

    // Chunks come back in the order they were returned.
    pool.Free(second);
    pool.Free(first);
    // second was freed before first, so a queue hands it out first; a stack would give first here.
    EXPECT_EQ(pool.Allocate(1), second);
    EXPECT_EQ(pool.Allocate(1), first);
}

TEST(CommandBufferPool, ExhaustionGivesNullAndFreeingAChunkEndsIt)
{
    // One chunk and, through the second argument, no heap to fall back on: the next small request
    // must fail.
    CommandBufferPool pool(1, 0);
    void* chunk = pool.Allocate(8);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(pool.Allocate(8), nullptr);
    pool.Free(chunk);
    EXPECT_EQ(pool.Allocate(8), chunk);
}

TEST(CommandBufferPool, TheRegionCostsNoMemoryUntilAChunkIsWritten)
{
    PROCESS_MEMORY_COUNTERS before{}, after{}, written{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before)));
    CommandBufferPool pool;
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)));
    EXPECT_LT(after.WorkingSetSize, before.WorkingSetSize + (64u << 20));
    void* chunk = pool.Allocate(1);
    // Allocate(1) still hands out a whole chunk, so writing ChunkSize bytes stays inside it and
    // makes its pages resident.
    std::memset(chunk, 1, CommandBufferPool::ChunkSize);
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &written, sizeof(written)));
    EXPECT_GE(written.WorkingSetSize, after.WorkingSetSize + (7u << 20));
    pool.Free(chunk);
}

TEST(CommandBufferPool, ThreadsShareTheChunksWithoutLosingOne)
{
    CommandBufferPool pool(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool] {
            for (int i = 0; i < 20000; ++i) {
                void* block = pool.Allocate(64);
                if (block) static_cast<volatile char*>(block)[0] = 1;
                pool.Free(block);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Four threads hold at most one block each, so eight chunks always suffice. A chunk lost in a
    // race would leave fewer than eight here.
    EXPECT_EQ(pool.FreeChunkCount(), 8u);
    EXPECT_EQ(pool.HeapBytesInUse(), 0);
}

}  // namespace
