// Free of windows.h so that it builds and is fuzzed natively. The CRC32C step is the SSE4.2 instruction: CRC-32C
// with the reflected polynomial 0x82F63B78, no initial and no final inversion.
#include "Common/Utility/Crc32cHash.h"

#include <nmmintrin.h>

#include <array>
#include <cstring>

namespace tevra {
namespace {

uint32_t Load32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// One 8-byte block of Crc32cHash64: a CRC32C step in each 32-bit lane, then the state rotated right by 16 bits.
[[gnu::target("sse4.2")]] inline uint64_t HashBlock(uint64_t state, const uint8_t* block)
{
    uint64_t low = _mm_crc32_u32(static_cast<uint32_t>(state), Load32(block));
    uint64_t high = _mm_crc32_u32(static_cast<uint32_t>(state >> 32), Load32(block + 4));
    uint64_t lanes = (high << 32) | low;
    return (lanes >> 16) | (lanes << 48);
}

// A block step is linear over GF(2): HashBlock(s, w) = T(s ^ w), with T the two lanes' CRC of four zero bytes
// followed by the rotation. So a long input splits into independent streams whose states are joined with T^n, which
// keeps several CRC chains in flight instead of one. T^n is a 64x64 bit matrix, applied through byte tables.
constexpr size_t StreamCount = 8;
constexpr unsigned StreamBlocksLog2 = 8;
constexpr size_t StreamBlocks = size_t{1} << StreamBlocksLog2;

using BitMatrix = std::array<uint64_t, 64>;  // column j is the image of bit j

constexpr uint32_t CrcOfFourZeroBytes(uint32_t crc)
{
    for (int bit = 0; bit < 32; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
    return crc;
}

constexpr uint64_t ApplyBlockStep(uint64_t state)
{
    uint64_t low = CrcOfFourZeroBytes(static_cast<uint32_t>(state));
    uint64_t high = CrcOfFourZeroBytes(static_cast<uint32_t>(state >> 32));
    uint64_t lanes = (high << 32) | low;
    return (lanes >> 16) | (lanes << 48);
}

constexpr uint64_t Apply(const BitMatrix& matrix, uint64_t value)
{
    uint64_t result = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if ((value >> bit) & 1) result ^= matrix[bit];
    }
    return result;
}

constexpr BitMatrix StreamJoinMatrix()
{
    BitMatrix power{};
    for (int bit = 0; bit < 64; ++bit) power[bit] = ApplyBlockStep(uint64_t{1} << bit);
    for (unsigned square = 0; square < StreamBlocksLog2; ++square) {
        BitMatrix squared{};
        for (int bit = 0; bit < 64; ++bit) squared[bit] = Apply(power, power[bit]);
        power = squared;
    }
    return power;
}

// T^StreamBlocks as eight tables of 256 entries, one per byte of the state.
using JoinTable = std::array<std::array<uint64_t, 256>, 8>;

constexpr JoinTable MakeJoinTable()
{
    BitMatrix matrix = StreamJoinMatrix();
    JoinTable table{};
    for (int part = 0; part < 8; ++part) {
        for (int value = 1; value < 256; ++value) {
            int lowest = __builtin_ctz(static_cast<unsigned>(value));
            table[part][value] = table[part][value & (value - 1)] ^ matrix[part * 8 + lowest];
        }
    }
    return table;
}

constexpr JoinTable StreamJoin = MakeJoinTable();

// T^StreamBlocks(state): the state as if a run of zero blocks had followed.
inline uint64_t AdvanceByOneStream(uint64_t state)
{
    uint64_t result = 0;
    for (int part = 0; part < 8; ++part) result ^= StreamJoin[part][(state >> (part * 8)) & 0xFF];
    return result;
}

// Whole groups of StreamCount consecutive runs of StreamBlocks blocks: the first run starts from the state, the others
// from 0, and the runs' states are joined in order by state = T^StreamBlocks(state) ^ run. The rest goes block by
// block.
[[gnu::target("sse4.2")]] uint64_t HashBlocks(uint64_t state, const uint8_t* data, size_t blocks)
{
    constexpr size_t groupBlocks = StreamCount * StreamBlocks;
    for (; blocks >= groupBlocks; blocks -= groupBlocks, data += groupBlocks * 8) {
        uint64_t streams[StreamCount] = {state};
        for (size_t i = 0; i < StreamBlocks; ++i) {
#pragma GCC unroll 8
            for (size_t k = 0; k < StreamCount; ++k) {
                streams[k] = HashBlock(streams[k], data + (k * StreamBlocks + i) * 8);
            }
        }
        state = streams[0];
        for (size_t k = 1; k < StreamCount; ++k) state = AdvanceByOneStream(state) ^ streams[k];
    }
    for (; blocks > 0; --blocks, data += 8) state = HashBlock(state, data);
    return state;
}

inline uint64_t Mix(uint64_t state)
{
    return ((state >> 30) & 0xFFFFFFFFull) ^ (state << 16);
}

inline uint64_t WithLow(uint64_t state, uint32_t low)
{
    return (state & 0xFFFFFFFF00000000ull) | low;
}

}  // namespace

[[gnu::target("sse4.2")]] uint64_t Crc32cHash64(const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t blocks = length / 8;
    uint64_t state = HashBlocks(Crc32cHashSeed, bytes, blocks);
    // Only (length & 3) bytes follow the blocks: with a remainder of 4 to 7 the last four bytes are left out.
    const uint8_t* tail = bytes + blocks * 8;
    uint32_t high = static_cast<uint32_t>(state >> 32);
    for (size_t i = 0; i < (length & 3); ++i) high = _mm_crc32_u8(high, tail[i]);
    return (state & 0xFFFFFFFFull) | (static_cast<uint64_t>(high) << 32);
}

[[gnu::target("sse4.2")]] uint64_t Crc32cHashAppend(const void* data, size_t length, uint64_t state)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t owed = static_cast<size_t>(state >> 62);
    if (owed != 0) {
        size_t fed = owed < length ? owed : length;
        uint32_t low = static_cast<uint32_t>(state);
        for (size_t i = 0; i < fed; ++i) low = _mm_crc32_u8(low, bytes[i]);
        state = WithLow(state, low);
        if (fed == owed) state = Mix(state);
        bytes += fed;
        length -= fed;
    }
    for (; length >= 4; length -= 4, bytes += 4) {
        state = Mix(WithLow(state, _mm_crc32_u32(static_cast<uint32_t>(state), Load32(bytes))));
    }
    uint32_t low = static_cast<uint32_t>(state);
    for (size_t i = 0; i < length; ++i) low = _mm_crc32_u8(low, bytes[i]);
    state = WithLow(state, low);
    uint64_t stillOwed = (4 - length) & 3;
    return (stillOwed << 62) | (state & 0x3FFFFFFFFFFFFFFFull);
}

}  // namespace tevra
