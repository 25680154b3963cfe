/*
 * Derives a description's key by running CRC32C over its bytes from a fixed seed, so identical
 * bytes give identical keys.
 */
#include "Rendering/D3D9/States/StateObjectCache.h"

#include "Common/Utility/Crc32cHash.h"

namespace tevra {

namespace {
constexpr uint64_t StateKeySeed = 0x04C11DB7EDB88320ULL;
constexpr uint64_t StateKeyMask = 0x3FFFFFFFFFFFFFFFULL;
}  // namespace

uint64_t StateDescriptionKey(const void* description, size_t size)
{
    return Crc32cHashAppend(description, size, StateKeySeed) & StateKeyMask;
}

}  // namespace tevra
