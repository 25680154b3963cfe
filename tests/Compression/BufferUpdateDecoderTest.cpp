// The stateless decoder against updates made by hand: what it accepts, the changed range it gives, and every
// malformed update, which it must refuse whole before writing a byte.

#include "Compression/BufferUpdateDecoder.h"
#include "Compression/CodecTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tevra;
using tests::FaultRecorder;
using tests::Wire;
using tests::Word;
using Mode = CloudBufferCompressionMode;

TEST(DecodeBufferUpdate, AppliesHandMadeUpdatesFromPaddedPayloads)
{
    FaultRecorder faults;
    // Two 16-byte units and a 3-byte tail as INDEX8_128, with the 4-byte record padding behind it.
    Wire index = Wire().U32(3).U8(0).U8(2).U8(4).Zeros(5).Repeat({0xA1}, 16).Repeat({0xA2}, 16).U8(1).U8(2).U8(3);
    // Makes the record 48 bytes: 4 for the tail length, 8 for the indices with their filling, 32
    // for the units, 3 for the tail and this one.
    index.Zeros(1);
    std::vector<uint8_t> destination(80, 0);
    uint32_t first = 0, end = 0;
    // The count of 3 covers all indices, the tail's included. Index 4 puts the tail at byte 4 * 16
    // = 64, so the changed range ends, exclusively, at 64 + 3 = 67.
    ASSERT_TRUE(DecodeBufferUpdate(Word(Mode::INDEX8_128), 3, index.Bytes(), destination, &first, &end));
    std::vector<uint8_t> expected(80, 0);
    std::fill_n(expected.begin(), 16, 0xA1);
    std::fill_n(expected.begin() + 32, 16, 0xA2);
    expected[64] = 1, expected[65] = 2, expected[66] = 3;
    EXPECT_EQ(destination, expected);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(end, 67u);

    // A run stream that skips one unit, writes one, and carries a tail of 2; the range outputs stay untouched.
    Wire stream = Wire().U32(0).U8(1).U8(0xFF).U8(0).U8(2).U8(7).U8(8).Zeros(10).Repeat({0xB1}, 16);
    std::vector<uint8_t> runs(40, 0);
    first = end = 99;
    // For a run stream the count is in bytes after the header: 16 of control data and 16 of
    // literals make 32.
    ASSERT_TRUE(DecodeBufferUpdate(Word(Mode::DYNAMIC_128), 32, stream.Bytes(), runs, &first, &end));
    std::vector<uint8_t> runsExpected(40, 0);
    std::fill_n(runsExpected.begin() + 16, 16, 0xB1);
    runsExpected[32] = 7, runsExpected[33] = 8;
    EXPECT_EQ(runs, runsExpected);
    EXPECT_EQ(first, 99u);
    EXPECT_EQ(end, 99u);
    EXPECT_EQ(faults.Count(), 0);
}

// One update that must be refused. The mode is a plain number so that rows can hold values outside
// the enum.
struct Malformed {
    const char* name;
    uint32_t mode;  // as received
    uint32_t count;
    Wire encoded;
    size_t destinationSize;
};

TEST(DecodeBufferUpdate, RefusesMalformedUpdatesWithoutWriting)
{
    // Each row breaks one rule. Indices must rise strictly, so 1 then 0 fails and so does 3 twice.
    // A tail must be shorter than a unit and fit the destination: one skipped unit and 4 tail
    // bytes need 20 bytes, not 19. 0xFFFFFFFF four-byte indices have a total size that does not
    // fit in 32 bits, so a wrapped product must not pass the check.
    const Malformed cases[] = {
        {"raw count past the payload", Word(Mode::AUTONOCOMPRESSION), 10, Wire().Zeros(8), 64},
        {"raw count past the destination", Word(Mode::NOCOMPRESSION), 16, Wire().Zeros(16), 8},
        {"index form without its header", Word(Mode::INDEX8_128), 1, Wire().U8(0).U8(0).U8(0), 64},
        {"index form of count 0", Word(Mode::INDEX8_128), 0, Wire().U32(0).Zeros(8), 64},
        {"tail as long as a unit", Word(Mode::INDEX8_128), 1, Wire().U32(16).U8(0).Zeros(7).Zeros(16), 64},
        {"4-byte tail of 4-byte units", Word(Mode::INDEX32), 1, Wire().U32(4).U32(0).Zeros(4), 64},
        {"index past the destination", Word(Mode::INDEX8_128), 1, Wire().U32(0).U8(2).Zeros(7).Zeros(16), 40},
        {"tail past the destination", Word(Mode::INDEX8_128), 1, Wire().U32(8).U8(1).Zeros(7).Zeros(8), 20},
        {"index list past the payload", Word(Mode::INDEX16_128), 100, Wire().U32(0).Zeros(12), 4096},
        {"units past the payload", Word(Mode::INDEX8_128), 2, Wire().U32(0).U8(0).U8(1).Zeros(6).Zeros(16), 64},
        {"descending indices", Word(Mode::INDEX8_128), 2, Wire().U32(0).U8(1).U8(0).Zeros(6).Zeros(32), 64},
        {"a unit written twice", Word(Mode::INDEX32), 2, Wire().U32(0).U32(3).U32(3).Zeros(8), 64},
        {"tail before the last unit", Word(Mode::INDEX8_128), 2, Wire().U32(2).U8(1).U8(0).Zeros(6).Zeros(18), 64},
        {"count near 2^32", Word(Mode::INDEX32), 0xFFFFFFFF, Wire().U32(0).Zeros(64), 1 << 20},
        {"run stream past the payload", Word(Mode::DYNAMIC_128), 40, Wire().U32(0).U8(0).U8(0).Zeros(14), 64},
        {"unchanged run past the destination", Word(Mode::DYNAMIC_128), 16, Wire().U32(0).U8(127).U8(0).U8(0).Zeros(13),
         64},
        {"changed run past the destination", Word(Mode::DYNAMIC_128), 48,
         Wire().U32(0).U8(0xFE).U8(0).U8(0).Zeros(13).Zeros(32), 16},
        {"literals past the stream", Word(Mode::DYNAMIC_128), 32,
         Wire().U32(0).U8(0xFE).U8(0).U8(0).Zeros(13).Zeros(16), 64},
        {"runs without an end", Word(Mode::DYNAMIC_128), 16, Wire().U32(0).Repeat({1}, 16), 4096},
        {"no tail length", Word(Mode::DYNAMIC_128), 1, Wire().U32(0).U8(0), 64},
        {"tail length of a whole unit", Word(Mode::DYNAMIC_128), 18, Wire().U32(0).U8(0).U8(16).Zeros(16), 64},
        {"tail past the destination", Word(Mode::DYNAMIC_128), 7,
         Wire().U32(0).U8(1).U8(0).U8(4).U8(1).U8(2).U8(3).U8(4), 19},
        {"tail bytes past the stream", Word(Mode::DYNAMIC_128), 5, Wire().U32(0).U8(0).U8(5).U8(1).U8(2).U8(3), 64},
        {"empty run stream", Word(Mode::DYNAMIC_128), 0, Wire().U32(0), 64},
        {"BC3 blocks are not a buffer update", Word(Mode::DXT5), 16, Wire().Zeros(16), 64},
        {"unknown mode", 7, 4, Wire().Zeros(16), 64},
        {"mode all ones", 0xFFFFFFFF, 4, Wire().Zeros(16), 64},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each row, so that the count of 1 below belongs to this refusal alone.
        FaultRecorder faults;
        // The fill is a value that the payloads do not contain. Even a written zero would show,
        // for example when the first unit is valid and the second is missing.
        std::vector<uint8_t> destination(c.destinationSize, 0x3C);
        uint32_t first = 7, end = 7;
        EXPECT_FALSE(DecodeBufferUpdate(c.mode, c.count, c.encoded.Bytes(), destination, &first, &end));
        EXPECT_EQ(faults.Count(), 1);
        EXPECT_EQ(destination, std::vector<uint8_t>(c.destinationSize, 0x3C));
        // The range outputs must also keep their old values, so a caller cannot rely on them after
        // a refusal.
        EXPECT_EQ(first, 7u);
        EXPECT_EQ(end, 7u);
    }
}

}  // namespace
