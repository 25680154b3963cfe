/*
 * Expands BC3 blocks into 32-bit pixels. The geometry is checked before the first write, then one
 * reader walks the blocks in row-major order. Each block is decoded whole into a local array
 * through an alpha and a colour palette, and only the part inside the image is copied out.
 */
#include "Compression/DecompressBC3.h"

#include "Common/Utility/ByteReader.h"
#include "Compression/CompressionFault.h"

#include <algorithm>

namespace tevra {
namespace {

constexpr size_t BlockBytes = 16;

// Widening of the 5- and 6-bit end point channels; both full values become 254, which the other side relies on.
constexpr uint32_t Widen5(uint32_t v)
{
    // For 31: 31 * 2105 = 65255, and the shift gives 254.
    return (v * 2105) >> 8;
}
constexpr uint32_t Widen6(uint32_t v)
{
    return (v * 1036) >> 8;
}

struct Bc3Block {
    uint8_t alpha0, alpha1;
    uint8_t alphaIndices[6];
    uint16_t color0, color1;
    uint32_t colorIndices;
};
static_assert(sizeof(Bc3Block) == BlockBytes);

// The 16 pixels of one block, row by row.
void DecodeBlock(const Bc3Block& block, uint32_t (&pixels)[16])
{
    uint32_t alpha[8] = {block.alpha0, block.alpha1};
    const uint32_t a0 = block.alpha0, a1 = block.alpha1;
    // Order selects the palette: 200 and 60 give six blends, the first (6 * 200 + 60) / 7 = 180;
    // equal or ascending end points give four blends plus 0 and 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i) alpha[1 + i] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i <= 4; ++i) alpha[1 + i] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    uint64_t alphaBits = 0;
    // Byte 0 ends up lowest, so pixel p's index sits at bits 3p to 3p + 2.
    for (int i = 5; i >= 0; --i) alphaBits = (alphaBits << 8) | block.alphaIndices[i];

    // Four colours whatever the order of the end points.
    uint32_t r[4], g[4], b[4];
    r[0] = Widen5(block.color0 >> 11), g[0] = Widen6((block.color0 >> 5) & 63), b[0] = Widen5(block.color0 & 31);
    r[1] = Widen5(block.color1 >> 11), g[1] = Widen6((block.color1 >> 5) & 63), b[1] = Widen5(block.color1 & 31);
    r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
    r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
    uint32_t colors[4];
    for (int k = 0; k < 4; ++k) colors[k] = r[k] | g[k] << 8 | b[k] << 16;

    for (uint32_t p = 0; p < 16; ++p) {
        pixels[p] = colors[(block.colorIndices >> (2 * p)) & 3] | alpha[(alphaBits >> (3 * p)) & 7] << 24;
    }
}

}  // namespace

bool DecompressBC3(std::span<uint32_t> destination, int width, int height, int destinationPitchInPixels,
                   std::span<const std::byte> blocks)
{
    if (width < 0 || height < 0 || destinationPitchInPixels < width) {
        COMPRESSION_FAULT();
        return false;
    }
    if (width == 0 || height == 0) return true;
    const uint64_t pitch = static_cast<uint64_t>(destinationPitchInPixels);
    // The last row needs only width pixels, not a full pitch: 5 x 5 at pitch 8 needs 4 * 8 + 5 =
    // 37. The 64-bit arithmetic keeps the product from wrapping.
    if (uint64_t(height - 1) * pitch + uint64_t(width) > destination.size()) {
        COMPRESSION_FAULT();
        return false;
    }
    const int blocksPerRow = (width + 3) / 4, blockRows = (height + 3) / 4;
    // Rounds down, so a trailing partial block is ignored.
    const size_t available = blocks.size() / BlockBytes;
    ByteReader reader(blocks);
    size_t decoded = 0;
    for (int blockRow = 0; blockRow < blockRows; ++blockRow) {
        const int rows = std::min(4, height - 4 * blockRow);
        for (int blockColumn = 0; blockColumn < blocksPerRow; ++blockColumn) {
            // Tested before the read; a short payload still succeeds and leaves the remaining
            // pixels as they were.
            if (decoded++ == available) return true;
            Bc3Block block;
            reader.Read(block);
            uint32_t pixels[16];
            DecodeBlock(block, pixels);
            // At width 5 the second block contributes one column.
            const int columns = std::min(4, width - 4 * blockColumn);
            for (int r = 0; r < rows; ++r) {
                uint32_t* row = destination.data() + (uint64_t(4 * blockRow + r) * pitch + 4 * blockColumn);
                std::copy_n(pixels + 4 * r, columns, row);
            }
        }
    }
    return true;
}

}  // namespace tevra
