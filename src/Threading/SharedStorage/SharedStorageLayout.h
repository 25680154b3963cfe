#pragma once
// The bytes of the shared storage's memory, as every process that opens it sees them: a header with the total size,
// 32 buckets of key slots, the allocation cursor, then the blob area. Other processes write these bytes, so they are
// only ever copied out through a bounds-checked reader and checked before use.

#include <cstddef>
#include <cstdint>

namespace tevra {

constexpr uint32_t SharedStorageBucketCount = 32;
constexpr uint32_t SharedStorageBucketSlots = 1024;

struct SharedStorageBucket {
    uint32_t keys[SharedStorageBucketSlots];
    uint64_t offsets[SharedStorageBucketSlots];  // of each key's blob, from the start of the blob area
    uint32_t count;
    uint8_t reserved[12];
};
static_assert(sizeof(SharedStorageBucket) == 12304 && offsetof(SharedStorageBucket, offsets) == 4096 &&
              offsetof(SharedStorageBucket, count) == 12288);

struct SharedStorageHeader {
    uint64_t size;  // of the whole memory, written by the process that created it
    uint64_t reserved;
    SharedStorageBucket buckets[SharedStorageBucketCount];
    uint64_t cursor;  // bytes of the blob area handed out so far
};
static_assert(offsetof(SharedStorageHeader, buckets) == 16 && offsetof(SharedStorageHeader, cursor) == 393744);

// Where the blob area starts; the memory is this much larger than the capacity, so the area holds capacity + 8.
constexpr uint64_t SharedStorageBlobArea = sizeof(SharedStorageHeader);
constexpr uint64_t SharedStorageFixedBytes = 393760;
static_assert(SharedStorageBlobArea == 393752);

#pragma pack(push, 4)
// Each blob starts with this, followed by its data.
struct SharedStorageBlobHeader {
    uint64_t size;
    uint32_t processId;  // of the process that stored it
};
#pragma pack(pop)
static_assert(sizeof(SharedStorageBlobHeader) == 12);

// The share of the blob area that a blob of size bytes takes: header, data and padding to 16 bytes.
constexpr uint64_t SharedStorageBlobSpan(uint64_t size)
{
    return (size + 31) & ~uint64_t(15);
}

constexpr uint64_t SharedStorageBucketAt(uint32_t bucket)
{
    return offsetof(SharedStorageHeader, buckets) + uint64_t(bucket) * sizeof(SharedStorageBucket);
}

}  // namespace tevra
