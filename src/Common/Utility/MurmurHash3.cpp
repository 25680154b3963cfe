#include "Common/Utility/MurmurHash3.h"

#include <bit>
#include <cstring>

namespace tevra {
namespace {

constexpr uint32_t C1 = 0xCC9E2D51;
constexpr uint32_t C2 = 0x1B873593;

uint32_t MixBlock(uint32_t k)
{
    return std::rotl(k * C1, 15) * C2;
}

uint32_t FinalMix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6B;
    h ^= h >> 13;
    h *= 0xC2B2AE35;
    return h ^ (h >> 16);
}

}  // namespace

uint32_t MurmurHash3_x86_32(const void* data, size_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    const size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, bytes + 4 * i, sizeof(k));
        h = std::rotl(h ^ MixBlock(k), 13) * 5 + 0xE6546B64;
    }
    const uint8_t* tail = bytes + 4 * blocks;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= MixBlock(k);
        break;
    default:
        break;
    }
    // The length enters as 32 bits, as the published form takes it.
    return FinalMix(h ^ static_cast<uint32_t>(length));
}

}  // namespace tevra
