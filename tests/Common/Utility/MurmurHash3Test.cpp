// The 32-bit MurmurHash3 against the known answers of its published form: every tail length, seeds, and a text long
// enough for many blocks.

#include "Common/Utility/MurmurHash3.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shorter inputs leave tails of 0 to 3 bytes after the four-byte blocks; the 43-character
// sentence makes ten blocks and a tail of 3. An empty input still depends on the seed: 0 gives 0,
// but 1 gives 0x514E28B7.
TEST(MurmurHash3, GivesThePublishedAnswers)
{
    const struct {
        // Inputs of zero bytes are built with a count, since a literal converted to std::string
        // would end at its first zero byte.
        std::string input;
        uint32_t seed;
        uint32_t hash;
    } answers[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {std::string(4, '\xFF'), 0, 0x76293B50},
        {"\x21\x43\x65\x87", 0, 0xF55B516B},
        {"\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE},
        {"\x21\x43\x65", 0, 0x7E4A8634},
        {"\x21\x43", 0, 0xA0F7B07A},
        {"\x21", 0, 0x72661CF4},
        {std::string(4, '\0'), 0, 0x2362F9DE},
        {std::string(3, '\0'), 0, 0x85F0B427},
        {std::string(2, '\0'), 0, 0x30F4C306},
        {std::string(1, '\0'), 0, 0x514E28B7},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"abc", 0x9747B28C, 0xC84A62DD},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
    };
    for (const auto& a : answers) {
        // The size is passed separately, so zero bytes count as data.
        EXPECT_EQ(tevra::MurmurHash3_x86_32(a.input.data(), a.input.size(), a.seed), a.hash)
            << testing::PrintToString(a.input) << " seed " << a.seed;
    }
}

}  // namespace
