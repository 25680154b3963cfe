#pragma once
// The shared storage in named shared memory: the mapping "CloudSharedStorageSHM_<key>" holds the blobs, and one
// named mutex per bucket, "CloudSharedStorageMutex_<key>_<bucket>", orders the processes that store into or look
// up that bucket. Space is handed out by an interlocked update of a cursor in the memory, so stores into different
// buckets run at once and never overlap. The memory is shared with processes that may be faulty, so every count,
// offset and size read from it is checked against the view before it is used.

#include "Threading/SharedStorage/CloudSharedStorage.h"
#include "Threading/SharedStorage/NamedMutex.h"
#include "Threading/SharedStorage/SharedMemoryView.h"
#include "Threading/SharedStorage/SharedStorageLayout.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tevra {

class CloudSharedStorageImpl final : public CloudSharedStorage {
public:
    // How long Put and Get wait for a bucket that another process holds before they give up.
    static constexpr DWORD BucketWaitMs = 10000;

    // Creates or opens the memory of key with room for capacity bytes of blobs. The instance is ready only when
    // all of it is there: the memory is mapped, its size (capacity + 393,760 bytes, which must fit 32 bits) is the
    // one its creator wrote, and the 32 mutexes exist. The caller deletes an instance that is not ready.
    CloudSharedStorageImpl(uint32_t key, uint64_t capacity);
    ~CloudSharedStorageImpl() override;

    bool Put(uint32_t key, const void* data, uint64_t size) override;
    bool Get(uint32_t key, const void** data, uint64_t* size) override;

    bool IsReady() const { return ready; }

private:
    // The bucket's count, when it is one the bucket can hold.
    std::optional<uint32_t> ReadCount(uint32_t bucket) const;
    // The slot of key among the first count keys of the bucket, or nothing.
    std::optional<uint32_t> FindKey(uint32_t bucket, uint32_t count, uint32_t key) const;
    // Whether a blob of size bytes at offset fits the blob area of the view, its header included.
    bool BlobFits(uint64_t offset, uint64_t size) const;

    bool ready = false;
    uint64_t capacity;
    SharedMemoryView memory;
    std::array<shared::NamedMutex, SharedStorageBucketCount> bucketMutexes;
    uint32_t processId;
};

}  // namespace tevra
