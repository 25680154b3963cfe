#include "Threading/SharedStorage/CloudSharedStorageImpl.h"

#include "Common/Utility/ByteReader.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/WideFormat.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>
#include <limits>

namespace tevra {
namespace {

LoggerHolder logger(L"Ostwin.Threading.SharedStorage");

template <typename T>
void WriteAt(std::span<std::byte> bytes, uint64_t offset, const T& value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

}  // namespace

CloudSharedStorageImpl::CloudSharedStorageImpl(uint32_t key, uint64_t capacity)
    : capacity(capacity), processId(GetCurrentProcessId())
{
    if (capacity > std::numeric_limits<uint32_t>::max() - SharedStorageFixedBytes) return;
    const auto size = static_cast<uint32_t>(capacity + SharedStorageFixedBytes);
    wchar_t name[64];
    FormatWide(name, std::size(name), L"CloudSharedStorageSHM_%x", key);
    bool created = false;
    if (!memory.Open(name, size, created)) return;

    std::span<std::byte> bytes = memory.Bytes();
    if (created) {
        WriteAt(bytes, offsetof(SharedStorageHeader, size), uint64_t(size));
    } else {
        uint64_t written = 0;
        if (!ReadAt(std::span<const std::byte>(bytes), offsetof(SharedStorageHeader, size), written) ||
            written != size) {
            memory.Close();
            return;
        }
    }
    for (uint32_t b = 0; b < SharedStorageBucketCount; ++b) {
        FormatWide(name, std::size(name), L"CloudSharedStorageMutex_%x_%x", key, b);
        if (!bucketMutexes[b].Create(name)) {
            for (shared::NamedMutex& mutex : bucketMutexes) mutex.Close();
            memory.Close();
            return;
        }
    }
    ready = true;
}

CloudSharedStorageImpl::~CloudSharedStorageImpl() = default;

std::optional<uint32_t> CloudSharedStorageImpl::ReadCount(uint32_t bucket) const
{
    uint32_t count = 0;
    const uint64_t at = SharedStorageBucketAt(bucket) + offsetof(SharedStorageBucket, count);
    if (!ReadAt(std::span<const std::byte>(memory.Bytes()), at, count) || count > SharedStorageBucketSlots) {
        return std::nullopt;
    }
    return count;
}

std::optional<uint32_t> CloudSharedStorageImpl::FindKey(uint32_t bucket, uint32_t count, uint32_t key) const
{
    // Four keys to a compare; the key table lies wholly inside the header, which the view always holds.
    const std::byte* keys = memory.Bytes().data() + SharedStorageBucketAt(bucket) + offsetof(SharedStorageBucket, keys);
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(key));
    for (uint32_t first = 0; first < count; first += 4) {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + first * sizeof(uint32_t)));
        auto matches = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(group, wanted))));
        if (count - first < 4) matches &= (1u << (count - first)) - 1;
        if (matches) return first + std::countr_zero(matches);
    }
    return std::nullopt;
}

bool CloudSharedStorageImpl::BlobFits(uint64_t offset, uint64_t size) const
{
    const uint64_t area = memory.Bytes().size() - SharedStorageBlobArea;
    return offset <= area && area - offset >= sizeof(SharedStorageBlobHeader) &&
           area - offset - sizeof(SharedStorageBlobHeader) >= size;
}

bool CloudSharedStorageImpl::Put(uint32_t key, const void* data, uint64_t size)
{
    if (!ready || (!data && size > 0) || size > capacity) return false;
    const uint32_t bucket = key % SharedStorageBucketCount;
    shared::NamedMutexLock lock(bucketMutexes[bucket], BucketWaitMs);
    if (!lock) return false;
    const std::optional<uint32_t> count = ReadCount(bucket);
    if (!count) return false;
    if (FindKey(bucket, *count, key)) return true;
    if (*count == SharedStorageBucketSlots) {
        TEVRA_LOG_WARN(logger, L"Shared storage bucket %u is full; key 0x%x is not stored", bucket, key);
        return false;
    }

    // The cursor moves only over a blob that fits, so that neither a failed store nor a damaged cursor can make it
    // wrap around to space that is handed out already.
    std::span<std::byte> bytes = memory.Bytes();
    auto* cursor = reinterpret_cast<volatile LONG64*>(bytes.data() + offsetof(SharedStorageHeader, cursor));
    LONG64 seen = InterlockedCompareExchange64(cursor, 0, 0);
    uint64_t offset = 0;
    for (;;) {
        offset = static_cast<uint64_t>(seen);
        if (!BlobFits(offset, size)) return false;
        const LONG64 previous =
            InterlockedCompareExchange64(cursor, LONG64(offset + SharedStorageBlobSpan(size)), seen);
        if (previous == seen) break;
        seen = previous;
    }

    // The blob before its index entry, so that a process that dies in between leaves no entry to a partial blob.
    const uint64_t blob = SharedStorageBlobArea + offset;
    WriteAt(bytes, blob, SharedStorageBlobHeader{size, processId});
    if (size > 0) std::memcpy(bytes.data() + blob + sizeof(SharedStorageBlobHeader), data, size);
    const uint64_t at = SharedStorageBucketAt(bucket);
    WriteAt(bytes, at + offsetof(SharedStorageBucket, keys) + *count * sizeof(uint32_t), key);
    WriteAt(bytes, at + offsetof(SharedStorageBucket, offsets) + *count * sizeof(uint64_t), offset);
    WriteAt(bytes, at + offsetof(SharedStorageBucket, count), *count + 1);
    return true;
}

bool CloudSharedStorageImpl::Get(uint32_t key, const void** data, uint64_t* size)
{
    if (!ready || !data || !size) return false;
    const uint32_t bucket = key % SharedStorageBucketCount;
    shared::NamedMutexLock lock(bucketMutexes[bucket], BucketWaitMs);
    if (!lock) return false;
    const std::optional<uint32_t> count = ReadCount(bucket);
    if (!count) return false;
    const std::optional<uint32_t> slot = FindKey(bucket, *count, key);
    if (!slot) return false;

    const std::span<const std::byte> bytes = memory.Bytes();
    uint64_t offset = 0;
    SharedStorageBlobHeader header{};
    const uint64_t at = SharedStorageBucketAt(bucket) + offsetof(SharedStorageBucket, offsets);
    if (!ReadAt(bytes, at + *slot * sizeof(uint64_t), offset) || !BlobFits(offset, 0) ||
        !ReadAt(bytes, SharedStorageBlobArea + offset, header) || !BlobFits(offset, header.size)) {
        return false;
    }
    *data = bytes.data() + SharedStorageBlobArea + offset + sizeof(SharedStorageBlobHeader);
    *size = header.size;
    return true;
}

}  // namespace tevra
