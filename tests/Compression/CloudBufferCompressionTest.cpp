// The delta coder end to end: a game-side coder encodes an update into a record's payload and a renderer-side coder
// applies it to its own shadow. The encoded bytes of small cases are compared with bytes made by hand, so that the
// two sides cannot agree on a wrong layout.

#include "Compression/CloudBufferCompression.h"
#include "Compression/BufferUpdateDecoder.h"
#include "Compression/CodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace tevra;
using tests::FaultRecorder;
using tests::Wire;
using tests::Word;
using Mode = CloudBufferCompressionMode;

// Fills payload buffers before a call, so that a byte which no longer reads 0xCD must have been
// written. Zero would not show that, because the wire format pads with zeros.
constexpr std::byte canary{0xCD};

// Byte i is i * 7 + seed * 13 + 3 modulo 256, so seed 1 starts 16, 23, 30. As 7 is odd, the
// pattern repeats only after 256 bytes, and a literal taken from a neighbouring 16-byte unit does
// not match by chance.
std::vector<uint8_t> Contents(size_t size, uint32_t seed = 1)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed * 13 + 3);
    return bytes;
}

std::vector<uint8_t> ShadowOf(const CloudBufferCompression& c)
{
    return {c.Shadow(), c.Shadow() + c.Size()};
}

// One update as the update commands carry it: mode and count beside GetCompressedSize() bytes of payload.
struct Sent {
    Mode mode = Mode::NOCOMPRESSION;
    uint32_t count = 0;
    std::vector<std::byte> payload;
};

// The game's coder and the renderer's, both over shadows of one size.
class Link {
public:
    explicit Link(uint32_t size) : size(size) {}

    // Gives both sides the same valid shadow; without it the first update has nothing to be
    // compared with and goes whole. ASSERT_TRUE compiles only in a function that returns void, so
    // these checks cannot move into the constructor or into Send, which uses EXPECT instead.
    void Start(const std::vector<uint8_t>& contents)
    {
        for (CloudBufferCompression* side : {&game, &renderer}) {
            ASSERT_TRUE(side->Initialize(size));
            ASSERT_TRUE(side->SetData(contents.data(), size));
        }
    }

    // Encodes with the callers' reservation, shrinks to the encoded size, writes, and delivers the payload padded to
    // 4 bytes as a record would carry it.
    Sent Send(uint32_t offset, const std::vector<uint8_t>& update,
              int32_t requested = CloudBufferCompression::AutomaticMode)
    {
        Sent sent;
        const uint32_t length = static_cast<uint32_t>(update.size());
        // Initialize comes before each update, with the size the shadow already has. It keeps the
        // contents, which the next delta is taken against.
        EXPECT_TRUE(game.Initialize(size));
        game.SetRequestedMode(requested);
        const size_t reserved = CloudBufferCompression::MaxEncodedSize(length);
        std::vector<std::byte> out(reserved + 64, canary);
        sent.count = game.Compress(offset, update.data(), length, {out.data(), reserved});
        // Mode and size are read here, between the two calls, because a successful WriteCompressed
        // ends the update and sets the mode back to NoMode.
        sent.mode = game.Mode();
        const uint32_t encodedSize = game.GetCompressedSize();
        EXPECT_LE(encodedSize, reserved);
        if (sent.count) {
            // The span is exactly the encoded size, as in a record already shrunk to it. This
            // call, not Compress, brings the game's shadow up to date.
            EXPECT_TRUE(game.WriteCompressed(offset, update.data(), length, {out.data(), encodedSize}));
        }
        EXPECT_TRUE(std::all_of(out.begin() + reserved, out.end(), [](std::byte b) { return b == canary; }));
        sent.payload.assign(out.begin(), out.begin() + encodedSize);
        if (sent.count) {
            std::vector<std::byte> padded = sent.payload;
            // Rounds up to a multiple of 4 with zero bytes: 18 encoded bytes become 20. The
            // decoder therefore has to find the end of its data from the mode, the count and the
            // payload itself, not from the length of the span.
            padded.resize((padded.size() + 3) & ~size_t(3));
            EXPECT_TRUE(renderer.Initialize(size));
            EXPECT_EQ(renderer.Decompress(Word(sent.mode), offset, sent.count, padded), renderer.Shadow() + offset);
        }
        return sent;
    }

    uint32_t size;
    CloudBufferCompression game, renderer;
};

std::vector<uint8_t> Flipped(std::vector<uint8_t> bytes, const std::vector<uint32_t>& positions)
{
    for (uint32_t p : positions) bytes[p] ^= 0xFF;
    return bytes;
}

struct EncodedCase {
    const char* name;
    uint32_t size;
    int32_t requested;
    std::vector<uint32_t> flippedBytes;
    Mode mode;
    uint32_t count;
    std::function<Wire(const uint8_t* update)> expected;
    uint32_t firstByte = 0, endByte = 0;  // the decoder's changed range, index modes only
};

TEST(CloudBufferCompression, EncodesTheWireLayoutOfEachMode)
{
    // Units 0, 2 and so on up to 16 of a 272-byte update: nine changed units with eight unchanged
    // ones between them make 17 runs of length one, one more than the 16 run bytes a group holds.
    std::vector<uint32_t> everyOtherUnit;
    for (uint32_t unit = 0; unit <= 16; unit += 2) everyOtherUnit.push_back(unit * 16);
    // The index forms start with a 32-bit tail length, then the indices, zero-padded to 8 bytes
    // here, then the changed units with a short tail last. Byte 99 of 100 lies in unit 6, which
    // has just 4 bytes, giving 4 + 8 + 4 = 16. Units 0 and 1 of 40 would need 4 + 8 + 32 = 44
    // bytes, more than the 40 of the raw form. With 4-byte units, byte 21 is in unit 5 and byte 65
    // in unit 16, the 2-byte tail.
    const EncodedCase cases[] = {
        {"byte 99 of 100: the 4-byte tail alone",
         100,
         -1,
         {99},
         Mode::INDEX8_128,
         1,
         [](const uint8_t* u) { return Wire().U32(4).U8(6).Zeros(7).Raw(u + 96, 4); },
         96,
         100},
        {"units 0 and 1 of 40 are not smaller than raw",
         40,
         -1,
         {0, 16},
         Mode::AUTONOCOMPRESSION,
         40,
         [](const uint8_t* u) { return Wire().Raw(u, 40); }},
        {"an unchanged 4-byte update still goes raw",
         4,
         -1,
         {},
         Mode::AUTONOCOMPRESSION,
         4,
         [](const uint8_t* u) { return Wire().Raw(u, 4); }},
        {"16-bit indices padded to 8 bytes",
         64,
         3,
         {35},
         Mode::INDEX16_128,
         1,
         [](const uint8_t* u) { return Wire().U32(0).U16(2).Zeros(6).Raw(u + 32, 16); },
         32,
         48},
        {"4-byte units with a 2-byte tail",
         66,
         4,
         {21, 65},
         Mode::INDEX32,
         2,
         [](const uint8_t* u) { return Wire().U32(2).U32(5).U32(16).Raw(u + 20, 4).Raw(u + 64, 2); },
         20,
         66},
        {"run stream: tail bytes are control bytes, literal after the group",
         56,
         5,
         {20, 50},
         Mode::DYNAMIC_128,
         32,
         [](const uint8_t* u) {
             // A small run byte counts unchanged units; 0xFF or 0xFE counts changed ones as 256
             // minus its value. Here unit 0 is unchanged, unit 1 changed and unit 2 unchanged,
             // then come 0 as the end, the tail length 8 and the tail. That is 13 bytes, three
             // zeros fill the group to 16, and the literal of unit 1 follows. The count of 32
             // leaves out the leading 4-byte word.
             return Wire().U32(0).U8(1).U8(0xFF).U8(1).U8(0).U8(8).Raw(u + 48, 8).Zeros(3).Raw(u + 16, 16);
         }},
        {"17 run bytes: the 17th opens a group after the literals so far", 272, 5, everyOtherUnit, Mode::DYNAMIC_128,
         176,
         [](const uint8_t* u) {
             Wire w;
             w.U32(0).Repeat({0xFF, 0x01}, 8);
             // The literals of the first group come before the second group, so the eight changed
             // units take 128 bytes here. The total is 16 + 128 + 16 + 16 = 176, the expected
             // count.
             for (int unit = 0; unit <= 14; unit += 2) w.Raw(u + unit * 16, 16);
             return w.U8(0xFF).U8(0).U8(0).Zeros(13).Raw(u + 256, 16);
         }},
    };
    for (const EncodedCase& c : cases) {
        SCOPED_TRACE(c.name);
        FaultRecorder faults;
        const std::vector<uint8_t> base = Contents(c.size);
        const std::vector<uint8_t> update = Flipped(base, c.flippedBytes);
        Link link(c.size);
        link.Start(base);
        Sent sent = link.Send(0, update, c.requested);
        EXPECT_EQ(sent.mode, c.mode);
        EXPECT_EQ(sent.count, c.count);
        EXPECT_EQ(sent.payload, c.expected(update.data()).Bytes());
        EXPECT_EQ(ShadowOf(link.game), update);
        EXPECT_EQ(ShadowOf(link.renderer), update);
        // Decodes a second time without a coder object, from the unpadded payload, to read the
        // changed range. Its end stops at the last byte really written: 100 and 66 in the cases
        // with a tail, not 112 and 68, where a full unit would end.
        if (FindIndexModeLayout(c.mode)) {
            std::vector<uint8_t> destination = base;
            uint32_t first = 0, end = 0;
            EXPECT_TRUE(DecodeBufferUpdate(Word(c.mode), c.count, sent.payload, destination, &first, &end));
            EXPECT_EQ(first, c.firstByte);
            EXPECT_EQ(end, c.endByte);
        }
        EXPECT_EQ(faults.Count(), 0);
    }
}

TEST(CloudBufferCompression, RunStreamOfTwoMebibytesWithTwoChangedUnits)
{
    constexpr uint32_t size = 2 * 1024 * 1024;
    const std::vector<uint8_t> base = Contents(size);
    const std::vector<uint8_t> update = Flipped(base, {300 * 16, 301 * 16 + 15});
    Link link(size);
    link.Start(base);
    Sent sent = link.Send(0, update);
    ASSERT_EQ(sent.mode, Mode::DYNAMIC_128);
    // The unchanged rest of the buffer is not implied but spelt out in run bytes. Group 0, two
    // literals, 63 full groups and a last one of 12 bytes give 16 + 32 + 1,008 + 12 = 1,068, and
    // the leading word makes the payload 1,072.
    EXPECT_EQ(sent.count, 1068u);
    ASSERT_EQ(sent.payload.size(), 1072u);
    const std::byte* stream = sent.payload.data() + 4;
    auto at = [&](size_t i) { return static_cast<uint8_t>(stream[i]); };
    // Group 0: 127, 127, 46 unchanged, 2 changed, then unchanged runs; the literals in slots 1 and 2.
    EXPECT_EQ((std::vector<uint8_t>{at(0), at(1), at(2), at(3), at(4), at(15)}),
              (std::vector<uint8_t>{127, 127, 46, 0xFE, 127, 127}));
    EXPECT_EQ(std::memcmp(stream + 16, update.data() + 300 * 16, 32), 0);
    // 130,770 unchanged units follow: 1,029 runs of 127 and one of 87, then the end and an empty tail, in groups at
    // slots 3 to 66; the last one holds 12 bytes and ends the stream.
    EXPECT_EQ(at(48), 127);
    EXPECT_EQ((std::vector<uint8_t>{at(66 * 16 + 8), at(66 * 16 + 9), at(66 * 16 + 10), at(66 * 16 + 11)}),
              (std::vector<uint8_t>{127, 87, 0, 0}));
    EXPECT_TRUE(ShadowOf(link.renderer) == update);
}

TEST(CloudBufferCompression, ChoosesTheModeBySize)
{
    // The limits follow from the index width. 4,096 bytes are 256 units, whose indices 0 to 255
    // fit a byte; one more byte starts unit 256. 1,048,576 bytes are 65,536 units, the most a
    // 16-bit index can name, and one byte beyond that leaves the run stream.
    const struct {
        uint32_t size;
        Mode mode;
    } cases[] = {{4096, Mode::INDEX8_128},
                 {4097, Mode::INDEX16_128},
                 {1048576, Mode::INDEX16_128},
                 {1048577, Mode::DYNAMIC_128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> base = Contents(c.size);
        Link link(c.size);
        link.Start(base);
        Sent sent = link.Send(0, Flipped(base, {17}));
        EXPECT_EQ(sent.mode, c.mode);
        EXPECT_TRUE(ShadowOf(link.renderer) == ShadowOf(link.game));
    }
}

// Ways in which an update differs from the shadow, for updates of any size.
struct Change {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
};

// The end is clamped to the size, and a start beyond it ends the loop at once, so ranges meant for
// large updates do nothing on small ones. Flipping the same range twice restores it.
void FlipRange(std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    for (size_t i = from; i < std::min(to, bytes.size()); ++i) bytes[i] ^= 0x5A;
}

// Some entries touch the middle or the last byte, so an update must hold at least one byte. Others
// leave small updates unchanged: below 6 bytes nothing is scattered, and up to 16 bytes there are
// no long runs.
const Change changes[] = {
    {"no change", [](std::vector<uint8_t>&) {}},
    {"one unit", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 1; }},
    {"scattered",
     [](std::vector<uint8_t>& b) {
         // A step of 37 bytes moves on by two or three units, so changed units stand alone with
         // one or two unchanged ones between them: bytes 5, 42, 79 and 116 are in units 0, 2, 4
         // and 7.
         for (size_t i = 5; i < b.size(); i += 37) b[i] ^= 0x80;
     }},
    {"long runs",
     [](std::vector<uint8_t>& b) {
         // Units 1 to 130 change. Units 131 to 399 then form a gap of 269 unchanged ones, which
         // takes runs of 127, 127 and 15. Of the sizes tested, 9,000 bytes alone reaches the later
         // ranges.
         FlipRange(b, 16, 16 + 16 * 130);   // changed runs longer than 128 units
         FlipRange(b, 16 * 400, 16 * 405);  // after an unchanged run longer than 127
         FlipRange(b, 16 * 405 + 3, 16 * 406);
     }},
    {"tail only", [](std::vector<uint8_t>& b) { b.back() ^= 0x11; }},
    {"whole buffer", [](std::vector<uint8_t>& b) { FlipRange(b, 0, b.size()); }},
};

TEST(CloudBufferCompression, RoundTripsEveryModeOverShadowUpdatePairs)
{
    FaultRecorder faults;
    const uint32_t sizes[] = {1, 3, 4, 5, 15, 16, 17, 40, 100, 300, 4096, 4100, 9000};
    const int32_t requestedModes[] = {-1, 2, 3, 4, 5};
    for (uint32_t size : sizes) {
        // 24 is not a multiple of 16, so units counted from the start of the update do not line up
        // with 16-byte steps of the shadow.
        for (uint32_t offset : {0u, 24u}) {
            for (const Change& change : changes) {
                for (int32_t requested : requestedModes) {
                    SCOPED_TRACE(testing::Message() << size << " bytes at " << offset << ", " << change.name
                                                    << ", requested mode " << requested);
                    // Leaves 40 bytes after the update, and 24 before it at the second offset. As
                    // expected starts as a copy of base, a write outside the updated range makes
                    // the comparison fail.
                    const uint32_t shadowSize = size + offset + 40;
                    const std::vector<uint8_t> base = Contents(shadowSize);
                    std::vector<uint8_t> update(base.begin() + offset, base.begin() + offset + size);
                    change.apply(update);
                    std::vector<uint8_t> expected = base;
                    std::copy(update.begin(), update.end(), expected.begin() + offset);

                    Link link(shadowSize);
                    link.Start(base);
                    Sent sent = link.Send(offset, update, requested);
                    if (expected == base && sent.count) {
                        // Only an index form's 4-byte header can make an unchanged update worth sending.
                        EXPECT_EQ(sent.mode, Mode::AUTONOCOMPRESSION);
                        EXPECT_LE(size, 4u);
                    }
                    if (!sent.count) {
                        EXPECT_EQ(link.game.CurrentState(), CloudBufferCompression::State::Idle);
                    }
                    EXPECT_TRUE(ShadowOf(link.game) == expected);
                    EXPECT_TRUE(ShadowOf(link.renderer) == expected);
                    // Covers the EXPECT failures inside Send too, and stops at the first bad one
                    // of the 780 combinations.
                    if (testing::Test::HasFailure()) return;
                }
            }
        }
    }
    EXPECT_EQ(faults.Count(), 0);
}

TEST(CloudBufferCompression, SeededRandomUpdatesKeepBothShadowsEqual)
{
    FaultRecorder faults;
    constexpr uint32_t shadowSize = 9000;
    // The seed is fixed and values are reduced with %, not with a standard distribution, whose
    // results may differ between libraries. The standard fixes the output of mt19937, so a round
    // number names the same update everywhere.
    std::mt19937 random(20240611);
    std::vector<uint8_t> model = Contents(shadowSize);
    Link link(shadowSize);
    link.Start(model);
    const int32_t requestedModes[] = {-1, 2, 3, 4, 5};
    for (int round = 0; round < 400; ++round) {
        const uint32_t offset = random() % shadowSize;
        const uint32_t size = 1 + random() % (shadowSize - offset);
        std::vector<uint8_t> update(model.begin() + offset, model.begin() + offset + size);
        for (uint32_t n = random() % 12; n > 0; --n) {
            const size_t from = random() % size;
            FlipRange(update, from, from + 1 + random() % 300);
        }
        // Unlike the table test, the same two coders run through the 400 rounds, so each delta
        // builds on the shadows left by the round before. The model is kept without the codec,
        // since two shadows could be equal and both wrong.
        link.Send(offset, update, requestedModes[random() % 5]);
        std::copy(update.begin(), update.end(), model.begin() + offset);
        ASSERT_TRUE(ShadowOf(link.game) == model) << "round " << round;
        ASSERT_TRUE(ShadowOf(link.renderer) == model) << "round " << round;
    }
    EXPECT_EQ(faults.Count(), 0);
}

TEST(CloudBufferCompression, FirstUpdateGoesWholeAndZeroesTheRestOfBothShadows)
{
    // Start is not called, so neither shadow is valid and there is nothing to take a delta
    // against. The 32 bytes go raw at offset 16, and bytes 0 to 15 and 48 to 63 become zero on
    // both sides.
    Link link(64);
    const std::vector<uint8_t> update = Contents(32);
    Sent sent = link.Send(16, update);
    EXPECT_EQ(sent.mode, Mode::AUTONOCOMPRESSION);
    EXPECT_EQ(sent.count, 32u);
    std::vector<uint8_t> expected(64, 0);
    std::copy(update.begin(), update.end(), expected.begin() + 16);
    EXPECT_EQ(ShadowOf(link.game), expected);
    EXPECT_EQ(ShadowOf(link.renderer), expected);
    EXPECT_TRUE(link.game.IsValid());
    EXPECT_TRUE(link.renderer.IsValid());
}

TEST(CloudBufferCompression, AnUnchangedUpdateThatIsSentAnywayCarriesNothing)
{
    // A discarding map is sent even when nothing changed: its payload is empty and the freed data is not read.
    FaultRecorder faults;
    CloudBufferCompression coder;
    ASSERT_TRUE(coder.Initialize(256));
    ASSERT_TRUE(coder.Clear(256));
    ASSERT_TRUE(coder.Initialize(256));
    auto* mapped = static_cast<uint8_t*>(coder.BeginMap(CloudBufferCompression::MapWriteDiscard));
    ASSERT_NE(mapped, nullptr);
    std::fill_n(mapped, 256, 0);
    std::vector<std::byte> out(CloudBufferCompression::MaxEncodedSize(256), canary);
    EXPECT_EQ(coder.Compress(0, mapped, 256, out), 0u);
    EXPECT_EQ(coder.CurrentState(), CloudBufferCompression::State::Idle);
    EXPECT_EQ(coder.Mode(), Mode::AUTONOCOMPRESSION);
    EXPECT_EQ(coder.GetCompressedSize(), 0u);
    // Nothing is outstanding after an empty Compress, so the write succeeds. The null source
    // stands for data that is already freed.
    EXPECT_TRUE(coder.WriteCompressed(0, nullptr, 256, {out.data(), 0}));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::byte b) { return b == canary; }));
    // The receiving side applies the empty update as raw bytes of count 0.
    CloudBufferCompression renderer;
    ASSERT_TRUE(renderer.Initialize(256));
    ASSERT_TRUE(renderer.Clear(256));
    EXPECT_NE(renderer.Decompress(Word(Mode::AUTONOCOMPRESSION), 0, 0, {}), nullptr);
    EXPECT_EQ(faults.Count(), 0);
}

TEST(CloudBufferCompression, MapsHandOutTheShadowOrAReusedCopy)
{
    FaultRecorder faults;
    CloudBufferCompression coder;
    const std::vector<uint8_t> contents = Contents(128);
    ASSERT_TRUE(coder.Initialize(128));
    ASSERT_TRUE(coder.SetData(contents.data(), 128));
    // A read map gets the shadow itself. A write map gets a separate copy, as writing into the
    // shadow would destroy the old contents that Compress compares with.
    EXPECT_EQ(coder.BeginMap(CloudBufferCompression::MapRead), coder.Shadow());

    auto* copy = static_cast<uint8_t*>(coder.BeginMap(2));  // D3D11_MAP_WRITE: filled from the shadow
    ASSERT_NE(copy, coder.Shadow());
    EXPECT_TRUE(std::equal(contents.begin(), contents.end(), copy));
    copy[5] ^= 1;
    std::vector<std::byte> out(CloudBufferCompression::MaxEncodedSize(128));
    ASSERT_NE(coder.Compress(0, copy, 128, out), 0u);
    ASSERT_TRUE(coder.WriteCompressed(0, copy, 128, {out.data(), coder.GetCompressedSize()}));
    EXPECT_EQ(coder.Shadow()[5], contents[5] ^ 1);
    EXPECT_EQ(Word(coder.Mode()), CloudBufferCompression::NoMode);

    // The written copy is free again, and its memory is kept for the next map.
    ASSERT_TRUE(coder.Initialize(128));
    EXPECT_EQ(coder.BeginMap(CloudBufferCompression::MapWriteDiscard), copy);
    EXPECT_EQ(faults.Count(), 0);
    // A second map before the first was sent reports and hands the same copy out untouched.
    EXPECT_EQ(coder.BeginMap(2), copy);
    EXPECT_EQ(faults.Count(), 1);

    // Without delta coding the game writes the shadow itself, and the whole update goes raw.
    CloudBufferCompression plain;
    ASSERT_TRUE(plain.Initialize(64));
    // Has to come before BeginMap, which picks between the shadow and a copy by the requested
    // mode.
    plain.SetRequestedMode(0);
    auto* shadow = static_cast<uint8_t*>(plain.BeginMap(CloudBufferCompression::MapWriteDiscard));
    ASSERT_EQ(shadow, plain.Shadow());
    std::copy_n(contents.begin(), 64, shadow);
    std::vector<std::byte> raw(CloudBufferCompression::MaxEncodedSize(64));
    EXPECT_EQ(plain.Compress(0, shadow, 64, raw), 64u);
    EXPECT_EQ(plain.Mode(), Mode::NOCOMPRESSION);
    ASSERT_TRUE(plain.WriteCompressed(0, shadow, 64, {raw.data(), plain.GetCompressedSize()}));
    EXPECT_EQ(std::memcmp(raw.data(), contents.data(), 64), 0);
    // A requested mode holds for one update. After the write the coder is back to automatic, so a
    // caller asks again each time, as Send does.
    EXPECT_EQ(plain.RequestedMode(), CloudBufferCompression::AutomaticMode);
    EXPECT_EQ(faults.Count(), 1);
}

TEST(CloudBufferCompression, CopiesBetweenShadows)
{
    FaultRecorder faults;
    CloudBufferCompression source, destination;
    const std::vector<uint8_t> contents = Contents(64);
    ASSERT_TRUE(source.Initialize(64));
    ASSERT_TRUE(source.SetData(contents.data(), 64));
    ASSERT_TRUE(destination.Initialize(48));

    // A destination that held nothing yet is zero around the copied region.
    ASSERT_TRUE(destination.CopyRegion(8, source, 20, 16));
    std::vector<uint8_t> expected(48, 0);
    std::copy_n(contents.begin() + 20, 16, expected.begin() + 8);
    EXPECT_EQ(ShadowOf(destination), expected);
    EXPECT_TRUE(destination.IsValid());

    // Overlapping copies inside one shadow move the bytes as they were.
    ASSERT_TRUE(source.CopyRegion(4, source, 0, 32));
    std::vector<uint8_t> moved = contents;
    std::copy_n(contents.begin(), 32, moved.begin() + 4);
    EXPECT_EQ(ShadowOf(source), moved);
    EXPECT_EQ(faults.Count(), 0);
}

TEST(CloudBufferCompression, ReleaseFreesTheShadowsAndTheWatchedRegion)
{
    static int released = 0;
    static int region = 0;
    // Statics keep their values when the test is repeated in one process, so the count starts
    // again here.
    released = 0;
    {
        CloudBufferCompression coder;
        ASSERT_TRUE(coder.Initialize(32));
        coder.AttachWatchRegion(&region, [](void* r) { released += r == &region; });
        EXPECT_EQ(coder.WatchRegion(), &region);
        coder.Release();
        EXPECT_EQ(released, 1);
        EXPECT_FALSE(coder.HasShadow());
        EXPECT_EQ(coder.CurrentState(), CloudBufferCompression::State::New);
        // A released object can take a shadow of another size.
        EXPECT_TRUE(coder.Initialize(64));
        coder.AttachWatchRegion(&region, [](void* r) { released += r == &region; });
    }
    EXPECT_EQ(released, 2);  // the destructor releases what is still attached
}

// Broken preconditions: each is reported once, returns its neutral value and leaves the shadow and the payload as
// they were.
struct Misuse {
    const char* name;
    std::function<void(CloudBufferCompression&, std::vector<std::byte>& out)> act;
};

TEST(CloudBufferCompression, ReportsBrokenPreconditionsAndTouchesNothing)
{
    // Seed 9 adds 8 * 13 = 104 to what seed 1 gives, so the update differs from the shadow in
    // every byte and a valid Compress returns a count other than 0.
    const std::vector<uint8_t> data = Contents(64, 9);
    const Misuse misuses[] = {
        {"compress without initialize",
         [&](CloudBufferCompression&, std::vector<std::byte>& out) {
             CloudBufferCompression fresh;
             EXPECT_EQ(fresh.Compress(0, data.data(), 64, out), 0u);
         }},
        {"compress twice",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             // The first, valid encoding goes into scratch, because out must still be untouched at
             // the end.
             std::vector<std::byte> scratch(out.size());
             ASSERT_NE(c.Compress(0, data.data(), 64, scratch), 0u);
             EXPECT_EQ(c.Compress(0, data.data(), 64, out), 0u);
             EXPECT_EQ(c.GetCompressedSize(), 0u);
         }},
        {"range past the shadow",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             EXPECT_EQ(c.Compress(60, data.data(), 8, out), 0u);
             EXPECT_TRUE(c.WriteCompressed(60, data.data(), 8, out));  // the neutral result writes nothing
         }},
        {"range that wraps in 32 bits",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which a check of the wrapped sum against 64
             // would let through.
             EXPECT_EQ(c.Compress(0xFFFFFFF0u, data.data(), 0x20, out), 0u);
         }},
        {"payload smaller than the reservation",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             EXPECT_EQ(c.Compress(0, data.data(), 64, {out.data(), 64}), 0u);
         }},
        {"write of another update than was encoded",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             std::vector<std::byte> scratch(out.size());
             ASSERT_NE(c.Compress(0, data.data(), 64, scratch), 0u);
             EXPECT_FALSE(c.WriteCompressed(0, data.data(), 32, out));
         }},
        {"write twice",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             std::vector<std::byte> scratch(out.size());
             ASSERT_NE(c.Compress(0, data.data(), 64, scratch), 0u);
             scratch.resize(c.GetCompressedSize());
             ASSERT_TRUE(c.WriteCompressed(0, data.data(), 64, scratch));
             ASSERT_TRUE(c.SetData(Contents(64).data(), 64));  // back to the contents it started with
             // Refused, in contrast to the write after an empty Compress: the first write has
             // ended the update, so there is none left to write.
             EXPECT_FALSE(c.WriteCompressed(0, data.data(), 64, out));
         }},
        {"payload smaller than the encoding",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             std::vector<std::byte> scratch(out.size());
             ASSERT_NE(c.Compress(0, data.data(), 64, scratch), 0u);
             EXPECT_FALSE(c.WriteCompressed(0, data.data(), 64, {out.data(), c.GetCompressedSize() - 1}));
         }},
        {"size of nothing", [](CloudBufferCompression& c, std::vector<std::byte>&) { EXPECT_FALSE(c.Initialize(0)); }},
        {"another size", [](CloudBufferCompression& c, std::vector<std::byte>&) { EXPECT_FALSE(c.Initialize(65)); }},
        {"initialize over an unwritten encoding",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             std::vector<std::byte> scratch(out.size());
             ASSERT_NE(c.Compress(0, data.data(), 64, scratch), 0u);
             EXPECT_FALSE(c.Initialize(64));
         }},
        {"set data of another size",
         [&](CloudBufferCompression& c, std::vector<std::byte>&) { EXPECT_FALSE(c.SetData(data.data(), 63)); }},
        {"clear over an unwritten encoding",
         [&](CloudBufferCompression& c, std::vector<std::byte>& out) {
             std::vector<std::byte> scratch(out.size());
             ASSERT_NE(c.Compress(0, data.data(), 64, scratch), 0u);
             EXPECT_FALSE(c.Clear(64));
         }},
        {"copy to a range past the shadow",
         [](CloudBufferCompression& c, std::vector<std::byte>&) {
             CloudBufferCompression source;
             ASSERT_TRUE(source.Initialize(64));
             EXPECT_FALSE(c.CopyRegion(0xFFFFFFF8u, source, 0, 16));
         }},
        {"copy from a range past the source",
         [](CloudBufferCompression& c, std::vector<std::byte>&) {
             CloudBufferCompression source;
             ASSERT_TRUE(source.Initialize(16));
             EXPECT_FALSE(c.CopyRegion(0, source, 8, 16));
         }},
        {"decompress past the shadow",
         [](CloudBufferCompression& c, std::vector<std::byte>& out) {
             // An update of no bytes still needs an offset within the shadow, and 65 lies beyond
             // its end at 64.
             EXPECT_EQ(c.Decompress(Word(Mode::AUTONOCOMPRESSION), 65, 0, out), nullptr);
         }},
        {"decompress an index past the shadow",
         [](CloudBufferCompression& c, std::vector<std::byte>&) {
             // Index 1 exists in a 64-byte shadow, but the update starts at 40, so the unit would
             // cover bytes 56 to 71. The index has to be checked together with the offset.
             Wire update = Wire().U32(0).U8(1).Zeros(7).Repeat({0xEE}, 16);
             EXPECT_EQ(c.Decompress(Word(Mode::INDEX8_128), 40, 1, update.Bytes()), nullptr);
         }},
    };
    for (const Misuse& misuse : misuses) {
        SCOPED_TRACE(misuse.name);
        CloudBufferCompression coder;
        const std::vector<uint8_t> contents = Contents(64);
        ASSERT_TRUE(coder.Initialize(64));
        ASSERT_TRUE(coder.SetData(contents.data(), 64));
        ASSERT_TRUE(coder.Initialize(64));
        std::vector<std::byte> out(CloudBufferCompression::MaxEncodedSize(64), canary);
        // Created after the setup, so its count covers the act alone.
        FaultRecorder faults;
        misuse.act(coder, out);
        EXPECT_EQ(faults.Count(), 1);
        EXPECT_EQ(ShadowOf(coder), contents);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::byte b) { return b == canary; }));
    }
}

TEST(CloudBufferCompression, ARefusedUpdateLeavesAnEmptyShadowEmpty)
{
    FaultRecorder faults;
    CloudBufferCompression coder;
    ASSERT_TRUE(coder.Initialize(64));
    // Written straight into the memory, which does not make the shadow valid. 0x77 tells an
    // untouched shadow from one that was zeroed before the refusal.
    std::fill_n(coder.Shadow(), 64, 0x77);
    // Index 4 is the first beyond units 0 to 3 of 64 bytes. The update has to be checked before
    // the shadow is zeroed, or the refusal would leave a trace.
    Wire update = Wire().U32(0).U8(4).Zeros(7).Repeat({0xEE}, 16);
    EXPECT_EQ(coder.Decompress(Word(Mode::INDEX8_128), 0, 1, update.Bytes()), nullptr);
    EXPECT_EQ(faults.Count(), 1);
    EXPECT_FALSE(coder.IsValid());
    EXPECT_EQ(ShadowOf(coder), std::vector<uint8_t>(64, 0x77));
    // A good update then zeroes the whole shadow before it writes, whatever its count means.
    Wire good = Wire().U32(0).U8(1).Zeros(7).Repeat({0xEE}, 16);
    EXPECT_EQ(coder.Decompress(Word(Mode::INDEX8_128), 0, 1, good.Bytes()), coder.Shadow());
    std::vector<uint8_t> expected(64, 0);
    std::fill_n(expected.begin() + 16, 16, 0xEE);
    EXPECT_EQ(ShadowOf(coder), expected);
}

}  // namespace
