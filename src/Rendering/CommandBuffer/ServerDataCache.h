#pragma once
// The hashes of the large payloads that the renderer already holds, announced in its handshake. A proxy asks before
// it sends a payload of 512 KiB or more, and sends only a reference when the renderer has it.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace tevra {

class ServerDataCache {
public:
    // Payloads below this size always travel whole and are not hashed.
    static constexpr size_t MinHashedSize = 512 * 1024;

    // Whether the payload must travel in full; *hashOut gets its Crc32cHash64, or 0 when it is too small to hash.
    bool MustSend(const void* data, size_t size, uint64_t* hashOut);

    // Adds count u64 hashes read from hashes, which need only be 4-byte aligned; duplicates are ignored.
    void AddHashes(const void* hashes, size_t count);

    size_t Size() const;

private:
    mutable SRWLOCK lock = SRWLOCK_INIT;
    std::unordered_set<uint64_t> hashes;
};

}  // namespace tevra
