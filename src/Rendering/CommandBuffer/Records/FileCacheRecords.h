#pragma once
// The large-payload file cache: a command whose payload is 512 KiB or more may travel as this record instead, which
// names the payload by its hash and leaves it out when the renderer announced that it holds it.

#include "Rendering/CommandBuffer/CommandFid.h"

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// It has no channel of its own: it travels on the channel of the command it wraps. Followed by that command's fixed
// part as written (its header as begun, not yet complete, and its fields), then includedSize bytes of the payload.
struct FileCacheRecord {
    static constexpr CommandFid fid = FID_CloudFileCache;
    CommandHeader header;
    uint64_t hash;          // Crc32cHash64 of the payload
    uint32_t fixedSize;     // of the wrapped command: header and fields before the payload
    uint32_t payloadSize;   // the wrapped command's size less fixedSize, so its padding counts
    uint32_t includedSize;  // payloadSize when the payload follows, 0 when it is left out

    static constexpr uint64_t SizeFor(uint32_t fixedSize, uint32_t includedSize)
    {
        return sizeof(FileCacheRecord) + uint64_t(fixedSize) + includedSize;
    }
};
static_assert(sizeof(FileCacheRecord) == 28 && offsetof(FileCacheRecord, hash) == 8);

#pragma pack(pop)

}  // namespace tevra
