// The format table and the repacking of locked Direct3D 9 images into their Direct3D 11 layout.

#include "Rendering/D3D9/Resources/D3D9FormatTable.h"
#include "Rendering/DXGI/DxgiFormatInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace tevra;

// Checks the format lookups, the copy sizes and the pixel conversion against bytes worked out by
// hand. ConvertRow follows the whole path for one format: the table row names a view format, that
// leads to the DXGI entry, and ConvertPixels uses both to write the new bytes and report their
// pitch. A refusal at either step comes back as an empty vector, which the case table uses as its
// expected value for refused formats. FourCC puts the first character in the lowest byte, the
// order that Direct3D 9 format codes use.
constexpr D3DFORMAT FourCC(char a, char b, char c, char d)
{
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): FourCC formats lie outside the enumeration
    return static_cast<D3DFORMAT>(static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) |
                                  (static_cast<uint32_t>(c) << 16) | (static_cast<uint32_t>(d) << 24));
}

// Converts one row of width pixels given as bytes; empty when the conversion refuses.
std::vector<uint8_t> ConvertRow(D3DFORMAT format, uint32_t width, std::vector<uint8_t> source)
{
    const D3D9FormatInfo& row = GetD3D9FormatInfo(format);
    const DxgiFormatInfo* dxgi = FindDxgiFormatInfo(row.viewFormat);
    if (!dxgi) return {};
    // A byte that the conversion skips keeps the 0xEE fill and so fails the comparison.
    std::vector<uint8_t> destination(static_cast<size_t>(width) * dxgi->bytesPerBlock + 16, 0xEE);
    // Zero leaves the choice of pitch to ConvertPixels. The value it writes back sets the length
    // of the result, so a wrong pitch fails the comparison as well.
    uint64_t pitch = 0, slice = 0;
    if (!ConvertPixels(row, *dxgi, width, 1, source.data(), source.size(), source.size(), destination.data(), pitch,
                       slice))
        return {};
    destination.resize(pitch);
    return destination;
}

TEST(D3D9Format, PixelsAreRepackedForTheirTextures)
{
    // In the A4R4G4B4 case the bytes 21 8F form the word 0x8F21: alpha 8, red F, green 2, blue 1.
    // Repeating each digit widens it to eight bits, and the output order is red, green, blue,
    // alpha: FF 22 11 88.
    struct Case {
        D3DFORMAT format;
        uint32_t width;
        std::vector<uint8_t> source;
        std::vector<uint8_t> expected;
    } cases[] = {
        {D3DFMT_R8G8B8, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255}},
        {D3DFMT_A4R4G4B4, 1, {0x21, 0x8F}, {0xFF, 0x22, 0x11, 0x88}},
        {D3DFMT_X4R4G4B4, 1, {0x21, 0x0F}, {0xFF, 0x22, 0x11, 0xFF}},  // unused bits are not alpha
        {D3DFMT_R3G3B2, 2, {0xFF, 0x00}, {0xFF, 0xFF, 0x00, 0x00}},
        {D3DFMT_L8, 1, {0x80}, {0x80, 0x80, 0x80, 0xFF}},
        {D3DFMT_A8L8, 1, {0x80, 0x40}, {0x80, 0x80, 0x80, 0x40}},
        {D3DFMT_A2R10G10B10, 1, {0x00, 0x00, 0xF0, 0xFF}, {0xFF, 0x03, 0x00, 0xC0}},
        {D3DFMT_X1R5G5B5, 1, {0x1F, 0x00}, {0x1F, 0x80}},
        {D3DFMT_X8B8G8R8, 1, {1, 2, 3, 0}, {1, 2, 3, 0xFF}},
        {D3DFMT_A8R8G8B8, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {D3DFMT_L16, 1, {0x34, 0x12}, {0x34, 0x12}},
        {D3DFMT_A4L4, 1, {0x3C}, {0xCC, 0x33}},
        {D3DFMT_P8, 1, {5}, {}},
        {D3DFMT_CxV8U8, 1, {1, 2}, {}},
    };
    // The A2R10G10B10 case is the word 0xFFF00000, with alpha 3 and red 0x3FF. Red moves to the
    // lowest ten bits while alpha stays on top, giving 0xC00003FF, stored as FF 03 00 C0.
    for (const Case& test : cases)
        EXPECT_EQ(ConvertRow(test.format, test.width, test.source), test.expected) << "format " << test.format;
}

TEST(D3D9Format, BlockImagesAreCopiedByRowsOfBlocks)
{
    const D3D9FormatInfo& row = GetD3D9FormatInfo(D3DFMT_DXT1);
    const DxgiFormatInfo* dxgi = FindDxgiFormatInfo(row.viewFormat);
    ASSERT_NE(dxgi, nullptr);
    // Five pixels need two 4x4 blocks in each direction. A DXT1 block has 8 bytes, so a row of
    // blocks takes 16 and the two rows 32.
    D3D9CopyLayout layout = GetD3D9CopyLayout(D3DFMT_DXT1, 5, 5);
    EXPECT_EQ(layout.pitch, 16u);
    EXPECT_EQ(layout.Size(), 32u);
    std::vector<uint8_t> source(32);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> destination(64, 0);
    uint64_t pitch = 32, slice = 64;  // given pitches are kept
    ASSERT_TRUE(ConvertPixels(row, *dxgi, 5, 5, source.data(), 16, 32, destination.data(), pitch, slice));
    EXPECT_EQ(std::memcmp(destination.data(), source.data(), 16), 0);
    EXPECT_EQ(std::memcmp(destination.data() + 32, source.data() + 16, 16), 0);
    // Byte 16 lies in the gap between the rows of the wider destination. The source holds 16 at
    // that offset, so a copy that ignored the destination pitch would show here.
    EXPECT_EQ(destination[16], 0);
}

TEST(D3D9Format, TablesAndCopySizes)
{
    EXPECT_EQ(GetD3D9FormatInfo(FourCC('B', 'C', '5', 'S')).viewFormat, static_cast<uint32_t>(DXGI_FORMAT_BC5_SNORM));
    EXPECT_EQ(GetD3D9FormatInfo(FourCC('Y', 'U', 'Y', '2')).viewFormat, 0u);
    EXPECT_EQ(GetD3D9FormatInfo(D3DFMT_DXT2).viewFormat, static_cast<uint32_t>(DXGI_FORMAT_BC2_UNORM));
    // The table row and this function answer differently for DXT2, so one lookup cannot replace
    // the other.
    EXPECT_EQ(D3DFormatToDXGIFormat(D3DFMT_DXT2), DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(
        D3DFormatToDXGIFormat(static_cast<D3DFORMAT>(-5)),  // NOLINT(clang-analyzer-optin.core.EnumCastOutOfRange)
        DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(D3DFormatToDXGIFormat(D3DFMT_R8G8B8), DXGI_FORMAT_B8G8R8X8_UNORM);
    EXPECT_EQ(GetD3D9FormatInfo(D3DFMT_V8U8).viewFormat, static_cast<uint32_t>(DXGI_FORMAT_R8G8_SNORM));
    EXPECT_EQ(GetD3D9FormatInfo(D3DFMT_Q8W8V8U8).viewFormat, static_cast<uint32_t>(DXGI_FORMAT_R8G8B8A8_SNORM));
    EXPECT_EQ(GetD3D9FormatInfo(D3DFMT_V16U16).viewFormat, static_cast<uint32_t>(DXGI_FORMAT_R16G16_SNORM));

    // Every copy is sized from the real pixel or block, also where the bit table has no entry.
    struct Size {
        D3DFORMAT format;
        uint32_t width, height;
        uint32_t pitch;
        uint64_t bytes;
    } sizes[] = {
        {D3DFMT_A8R8G8B8, 256, 256, 1024, 262144},
        {D3DFMT_A8B8G8R8, 4, 2, 16, 32},
        {D3DFMT_X8B8G8R8, 4, 2, 16, 32},
        {FourCC('B', 'C', '4', 'U'), 8, 8, 16, 32},
        {FourCC('A', 'T', 'I', '2'), 8, 8, 32, 64},
        {D3DFMT_DXT5, 1, 1, 16, 16},
        {D3DFMT_R8G8B8, 3, 1, 9, 9},
        {FourCC('Y', 'U', 'Y', '2'), 4, 4, 16, 64},
        {D3DFMT_UNKNOWN, 4, 4, 0, 0},
    };
    // Sizes count whole blocks and add no padding: DXT5 at 1x1 still takes a 16-byte block, ATI2
    // at 8x8 takes 2 x 16 bytes in each of 2 rows, and three R8G8B8 pixels take 9 bytes, not 12.
    // An unknown format gives zero.
    for (const Size& size : sizes) {
        D3D9CopyLayout layout = GetD3D9CopyLayout(size.format, size.width, size.height);
        EXPECT_EQ(layout.pitch, size.pitch) << size.format;
        EXPECT_EQ(layout.Size(), size.bytes) << size.format;
    }
}

}  // namespace
