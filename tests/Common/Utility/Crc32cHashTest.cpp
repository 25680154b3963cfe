/*
 * Checks a CRC32C-based 64-bit hash in two ways: against fixed values, and against a slow model
 * that uses no CRC instruction. The one-shot form and the appending form have separate helpers,
 * because they treat the bytes after the last full block differently. The appending form passes
 * its whole state from call to call as one 64-bit number, so the way a text is cut can change the
 * result.
 */
#include "Common/Utility/Crc32cHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tevra::Crc32cHash64;
using tevra::Crc32cHashAppend;
using tevra::Crc32cHashSeed;

uint64_t Hash64(const std::string& text)
{
    return Crc32cHash64(text.data(), text.size());
}

// The pieces must not add up to more than the text's length, since nothing here checks the offset.
// The raw state comes back, and it is not comparable with Hash64: "abc" gives 0x44C11DB740831F52
// here and 0xF6016728EDB88320 there.
uint64_t AppendPieces(const std::string& text, const std::vector<size_t>& pieces)
{
    uint64_t state = Crc32cHashSeed;
    size_t offset = 0;
    for (size_t piece : pieces) {
        state = Crc32cHashAppend(text.data() + offset, piece, state);
        offset += piece;
    }
    return state;
}

// The CRC32C step without the instruction, bit by bit, and the hash block by block, as the format describes them.
uint32_t CrcBytes(uint32_t crc, const uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in only for a 1 bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
    }
    return crc;
}

uint64_t PlainHash64(const uint8_t* data, size_t length)
{
    uint64_t state = Crc32cHashSeed;
    size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i) {
        // Both halves must be computed from the old state before it is overwritten; the rotation
        // by 16 bits afterwards carries bits from each half into the other.
        uint64_t low = CrcBytes(static_cast<uint32_t>(state), data + i * 8, 4);
        uint64_t high = CrcBytes(static_cast<uint32_t>(state >> 32), data + i * 8 + 4, 4);
        state = (high << 32) | low;
        state = (state >> 16) | (state << 48);
    }
    // Only length & 3 bytes go in, and only into the high half. For "abc" that is 3 bytes, so the
    // low half stays the seed's EDB88320; for 12 bytes it is none.
    uint64_t high = CrcBytes(static_cast<uint32_t>(state >> 32), data + blocks * 8, length & 3);
    return (state & 0xFFFFFFFFu) | (high << 32);
}

TEST(Crc32cHash, GivesTheFormatsValues)
{
    EXPECT_EQ(Hash64(""), 0x04C11DB7EDB88320ull);
    EXPECT_EQ(Hash64("abc"), 0xF6016728EDB88320ull);
    EXPECT_EQ(Hash64("0123456789abcdef"), 0xD6D8893269B0E5E9ull);
    EXPECT_EQ(Hash64("01234567"), 0x45CEF4D3D8A982F3ull);
    EXPECT_EQ(Hash64("0123456789ab"), 0x45CEF4D3D8A982F3ull);
    EXPECT_EQ(AppendPieces("abc", {3}), 0x44C11DB740831F52ull);
    EXPECT_EQ(AppendPieces("abcdefgh", {8}), 0x1602626589135809ull);
    EXPECT_EQ(Crc32cHashAppend(nullptr, 0, Crc32cHashSeed), Crc32cHashSeed);
}

TEST(Crc32cHash64, HashesOnlyLengthAndThreeBytesAfterTheLastBlock)
{
    // 12 bytes: bytes 8 to 11 take no part. 13 bytes: byte 8 does, 9 to 12 do not.
    EXPECT_EQ(Hash64("01234567WXYZ"), Hash64("01234567"));
    EXPECT_EQ(Hash64("01234567AWXYZ"), Hash64("01234567A----"));
    EXPECT_NE(Hash64("01234567AWXYZ"), Hash64("01234567BWXYZ"));
    EXPECT_NE(Hash64("01234567AB"), Hash64("01234567BA"));
}

TEST(Crc32cHash64, LongInputsMatchTheBlockByBlockDefinition)
{
    // Lengths around the sizes where the hash splits its work into parallel streams.
    std::mt19937_64 random(7);
    // The 64 spare bytes leave room for the longest length, 2^20 + 63, and the fixed seed makes a
    // failure repeatable.
    std::vector<uint8_t> data((1 << 20) + 64);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    for (size_t length : {size_t{16383}, size_t{16384}, size_t{16391}, size_t{2 * 16384 + 13}, size_t{3 * 16384 + 4},
                          size_t{1} << 20, (size_t{1} << 20) + 63}) {
        EXPECT_EQ(Crc32cHash64(data.data(), length), PlainHash64(data.data(), length)) << length;
    }
    // And every short length, from an odd address.
    for (size_t length = 0; length < 80; ++length) {
        EXPECT_EQ(Crc32cHash64(data.data() + 1, length), PlainHash64(data.data() + 1, length)) << length;
    }
}

TEST(Crc32cHashAppend, DependsOnlyOnHowUnfinishedGroupsAreCut)
{
    const std::string text = "abcdefghijkl";
    uint64_t whole = AppendPieces(text, {12});
    struct Case {
        std::vector<size_t> pieces;
        bool sameAsWhole;
    };
    const Case cases[] = {
        {{4, 4, 4}, true},  {{5, 3, 4}, true},  // the second piece completes the owed group
        {{6, 2, 4}, true},  {{1, 3, 8}, true},
        {{0, 12}, true},    {{1, 1, 1, 1, 8}, false},  // a piece that ends inside the owed group leaves nothing owed
        {{5, 1, 6}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppendPieces(text, c.pieces) == whole, c.sameAsWhole) << ::testing::PrintToString(c.pieces);
    }
    EXPECT_NE(AppendPieces("abcd", {1, 1, 1, 1}), AppendPieces("abcd", {4}));
}

TEST(Crc32cHashAppend, CountsTheBytesOwedInTheTopBits)
{
    // After 5 bytes one byte of a group of four is in, so 3 are owed; the outer % 4 turns the 4 of
    // a full group into 0.
    for (size_t length = 0; length < 9; ++length) {
        uint64_t state = Crc32cHashAppend("abcdefgh", length, Crc32cHashSeed);
        EXPECT_EQ(state >> 62, (4 - length % 4) % 4) << length;
    }
}

}  // namespace
