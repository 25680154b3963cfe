// BC3 blocks made by hand, decoded to pixels whose values were worked out by hand, and the clipping at the image's
// width and height that lets callers pass exactly the texture's rows.

#include "Compression/DecompressBC3.h"
#include "Compression/CodecTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tevra;
using tests::FaultRecorder;
using tests::Wire;

// Pixel p takes alpha index p % 8 and colour index p % 4.
Wire& Block(Wire& w, uint8_t alpha0, uint8_t alpha1, uint16_t color0, uint16_t color1)
{
    return w.U8(alpha0).U8(alpha1).Repeat({0x88, 0xC6, 0xFA}, 2).U16(color0).U16(color1).Repeat({0xE4}, 4);
}

// A block of one colour and one alpha: both end points the same, every index 0.
Wire& Solid(Wire& w, uint8_t alpha, uint16_t color)
{
    return w.U8(alpha).U8(alpha).Zeros(6).U16(color).U16(color).U32(0);
}

struct KnownBlock {
    const char* name;
    uint8_t alpha0, alpha1;
    uint16_t color0, color1;
    uint32_t alphas[8];
    uint32_t colors[4];  // 0x00BBGGRR
};

TEST(DecompressBC3, DecodesKnownBlocks)
{
    const KnownBlock blocks[] = {
        {"eight alphas, red to blue",
         255,
         0,
         0xF800,
         0x001F,
         {255, 0, 218, 182, 145, 109, 72, 36},
         {0x0000FE, 0xFE0000, 0x5400A9, 0xA90054}},
        {"six alphas with 0 and 255, full colour gives 254",
         10,
         200,
         0xFFFF,
         0x0821,
         {10, 200, 48, 86, 124, 162, 0, 255},
         {0xFEFEFE, 0x080408, 0xACAAAC, 0x5A575A}},
    };
    for (const KnownBlock& b : blocks) {
        SCOPED_TRACE(b.name);
        Wire w;
        Block(w, b.alpha0, b.alpha1, b.color0, b.color1);
        std::vector<uint32_t> pixels(16);
        ASSERT_TRUE(DecompressBC3(pixels, 4, 4, 4, w.Bytes()));
        for (uint32_t p = 0; p < 16; ++p) EXPECT_EQ(pixels[p], b.colors[p % 4] | b.alphas[p % 8] << 24) << p;
    }
}

TEST(DecompressBC3, WritesBytesRgbaInMemory)
{
    Wire w;
    Solid(w, 0x40, 0xF800);
    std::vector<uint32_t> pixel(16);
    ASSERT_TRUE(DecompressBC3(pixel, 4, 4, 4, w.Bytes()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixel.data());
    EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)), (std::vector<uint8_t>{0xFE, 0, 0, 0x40}));
}

TEST(DecompressBC3, ClipsAtWidthAndHeight)
{
    // A 6 x 5 image is 2 x 2 blocks; with a pitch of 7 its last pixel is number 4 x 7 + 5, and the destination ends
    // right there. Every pixel outside the image keeps its old value.
    const uint16_t colors[4] = {0x0001, 0x0002, 0x0003, 0x0004};
    Wire w;
    for (uint16_t color : colors) Solid(w, 0xFF, color);
    std::vector<uint32_t> memory(40, 0xDEADBEEF);
    FaultRecorder faults;
    ASSERT_TRUE(DecompressBC3({memory.data(), 4 * 7 + 6}, 6, 5, 7, w.Bytes()));
    EXPECT_EQ(faults.Count(), 0);
    const uint32_t blue[4] = {0xFF080000, 0xFF100000, 0xFF180000, 0xFF200000};  // blue 1 to 4 widened
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            uint32_t expected = x < 6 && y < 5 ? blue[(y / 4) * 2 + x / 4] : 0xDEADBEEF;
            if (y * 7 + x < 40) {
                EXPECT_EQ(memory[y * 7 + x], expected) << x << ", " << y;
            }
        }
    }
}

TEST(DecompressBC3, DecodesOnlyTheBlocksThePayloadHolds)
{
    Wire w;
    for (int i = 0; i < 3; ++i) Solid(w, 0xFF, 0x001F);
    w.Zeros(8);  // half a block
    std::vector<uint32_t> memory(64, 0);
    ASSERT_TRUE(DecompressBC3(memory, 8, 8, 8, w.Bytes()));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(memory[y * 8 + x], y >= 4 && x >= 4 ? 0u : 0xFFFE0000u) << x << ", " << y;
    }
}

TEST(DecompressBC3, RefusesGeometryThatDoesNotFit)
{
    const struct {
        const char* name;
        int width, height, pitch;
        size_t destination;
    } cases[] = {
        {"negative width", -4, 4, 4, 16},
        {"negative height", 4, -1, 4, 16},
        {"pitch below the width", 8, 4, 4, 64},
        {"destination one pixel short", 8, 4, 8, 31},
    };
    Wire w;
    for (int i = 0; i < 2; ++i) Solid(w, 0xFF, 0xFFFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultRecorder faults;
        std::vector<uint32_t> memory(c.destination, 7);
        EXPECT_FALSE(DecompressBC3(memory, c.width, c.height, c.pitch, w.Bytes()));
        EXPECT_EQ(faults.Count(), 1);
        EXPECT_EQ(memory, std::vector<uint32_t>(c.destination, 7));
    }
}

}  // namespace
