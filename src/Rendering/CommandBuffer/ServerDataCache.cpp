#include "Rendering/CommandBuffer/ServerDataCache.h"

#include "Common/Utility/Crc32cHash.h"

#include <cstring>
#include <new>

namespace tevra {

bool ServerDataCache::MustSend(const void* data, size_t size, uint64_t* hashOut)
{
    if (size < MinHashedSize) {
        *hashOut = 0;
        return true;
    }
    uint64_t hash = Crc32cHash64(data, size);
    *hashOut = hash;
    AcquireSRWLockShared(&lock);
    bool held = hashes.contains(hash);
    ReleaseSRWLockShared(&lock);
    return !held;
}

void ServerDataCache::AddHashes(const void* source, size_t count)
{
    auto* bytes = static_cast<const std::byte*>(source);
    AcquireSRWLockExclusive(&lock);
    try {
        for (size_t i = 0; i < count; ++i) {
            uint64_t hash;
            std::memcpy(&hash, bytes + i * sizeof(hash), sizeof(hash));
            hashes.insert(hash);
        }
    } catch (const std::bad_alloc&) {
        // A hash that is not kept only makes its payload travel whole.
    }
    ReleaseSRWLockExclusive(&lock);
}

size_t ServerDataCache::Size() const
{
    AcquireSRWLockShared(&lock);
    size_t size = hashes.size();
    ReleaseSRWLockShared(&lock);
    return size;
}

}  // namespace tevra
