#include "Compression/CompressBC3.h"

#include "Compression/CompressionFault.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tevra {
namespace {

constexpr size_t BlockBytes = 16;
constexpr size_t PixelBytes = 4;

// The four rows of one block, four pixels each; every load is unaligned, since a mapped row is only 4-byte aligned.
struct BlockRows {
    __m128i row[4];
};

BlockRows LoadRows(const std::byte* first, size_t rowPitch)
{
    BlockRows rows;
    for (int r = 0; r < 4; ++r) rows.row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + r * rowPitch));
    return rows;
}

// Byte-wise minimum and maximum across the sixteen pixels, in all four lanes.
void BoundingBox(const BlockRows& rows, __m128i& low, __m128i& high)
{
    low = _mm_min_epu8(_mm_min_epu8(rows.row[0], rows.row[1]), _mm_min_epu8(rows.row[2], rows.row[3]));
    high = _mm_max_epu8(_mm_max_epu8(rows.row[0], rows.row[1]), _mm_max_epu8(rows.row[2], rows.row[3]));
    low = _mm_min_epu8(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(1, 0, 3, 2)));
    low = _mm_min_epu8(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(2, 3, 0, 1)));
    high = _mm_max_epu8(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_epu8(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(2, 3, 0, 1)));
    // Shrink the box by a sixteenth of its extent on each side, alpha included.
    const __m128i inset = _mm_and_si128(_mm_srli_epi16(_mm_sub_epi8(high, low), 4), _mm_set1_epi8(0x0F));
    high = _mm_sub_epi8(high, inset);
    low = _mm_add_epi8(low, inset);
}

// Bytes 0 to 7 of a block: the alpha end points and sixteen 3-bit indices.
uint64_t EncodeBC3AlphaBlock(const BlockRows& rows, uint32_t a0, uint32_t a1)
{
    const uint32_t mid = (a0 - a1) / 14;
    const uint32_t thresholds[7] = {
        a1 + mid,
        (6 * a0 + a1) / 7 + mid,
        (5 * a0 + 2 * a1) / 7 + mid,
        (4 * a0 + 3 * a1) / 7 + mid,
        (3 * a0 + 4 * a1) / 7 + mid,
        (2 * a0 + 5 * a1) / 7 + mid,
        (a0 + 6 * a1) / 7 + mid,
    };
    // The sixteen alphas as bytes in pixel order.
    const __m128i top = _mm_packs_epi32(_mm_srli_epi32(rows.row[0], 24), _mm_srli_epi32(rows.row[1], 24));
    const __m128i bottom = _mm_packs_epi32(_mm_srli_epi32(rows.row[2], 24), _mm_srli_epi32(rows.row[3], 24));
    const __m128i alpha = _mm_packus_epi16(top, bottom);

    // k = 1 + the number of thresholds at or above the alpha (all thresholds lie within 0 to a0).
    __m128i k = _mm_set1_epi8(1);
    for (uint32_t t : thresholds) {
        const __m128i atOrBelow = _mm_cmpeq_epi8(_mm_min_epu8(alpha, _mm_set1_epi8(static_cast<char>(t))), alpha);
        k = _mm_sub_epi8(k, atOrBelow);
    }
    __m128i index = _mm_and_si128(k, _mm_set1_epi8(7));
    const __m128i one = _mm_set1_epi8(1);
    const __m128i belowTwo = _mm_cmpeq_epi8(_mm_min_epu8(index, one), index);
    index = _mm_xor_si128(index, _mm_and_si128(belowTwo, one));

    // Join neighbours until each 64-bit lane holds eight indices in its low 24 bits.
    __m128i bits = _mm_or_si128(_mm_and_si128(index, _mm_set1_epi16(0x0007)),
                                _mm_and_si128(_mm_srli_epi16(index, 5), _mm_set1_epi16(0x0038)));
    bits = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x003F)),
                        _mm_and_si128(_mm_srli_epi32(bits, 10), _mm_set1_epi32(0x0FC0)));
    bits = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi64x(0x000FFF)),
                        _mm_and_si128(_mm_srli_epi64(bits, 20), _mm_set1_epi64x(0xFFF000)));
    const uint64_t packed = uint64_t(_mm_cvtsi128_si64(bits)) | uint64_t(_mm_cvtsi128_si64(_mm_srli_si128(bits, 8)))
                                                                    << 24;
    return a0 | a1 << 8 | packed << 16;
}

uint32_t Rgb565(uint32_t bytes)
{
    return (bytes & 0xF8) << 8 | (bytes >> 8 & 0xFC) << 3 | (bytes >> 16 & 0xFF) >> 3;
}

// An end point as the palette sees it: the 565 value widened back by repeating its top bits.
uint32_t Widen(uint32_t bytes, int channel)
{
    const uint32_t x = bytes >> (8 * channel) & 0xFF;
    return channel == 1 ? (x & 0xFC) | x >> 6 : (x & 0xF8) | x >> 5;
}

// Bit i of bits goes to bit 2i.
uint32_t Spread16(uint32_t bits)
{
    bits = (bits | bits << 8) & 0x00FF00FF;
    bits = (bits | bits << 4) & 0x0F0F0F0F;
    bits = (bits | bits << 2) & 0x33333333;
    return (bits | bits << 1) & 0x55555555;
}

// Distances of the sixteen pixels to one palette colour, as two vectors of eight 16-bit values in pixel order.
void Distances(const __m128i (&pairs)[8], uint32_t color, __m128i& first, __m128i& second)
{
    const __m128i entry = _mm_set1_epi64x(color);
    __m128i rows[4];
    for (int r = 0; r < 4; ++r) {
        rows[r] = _mm_packs_epi32(_mm_sad_epu8(pairs[2 * r], entry), _mm_sad_epu8(pairs[2 * r + 1], entry));
    }
    first = _mm_packs_epi32(rows[0], rows[1]);
    second = _mm_packs_epi32(rows[2], rows[3]);
}

// Bytes 8 to 15 of a block: the colour end points and sixteen 2-bit indices. BC3 colour blocks always use four
// colours, so the end points are not ordered.
uint64_t EncodeBC3ColorBlock(const BlockRows& rows, uint32_t low, uint32_t high)
{
    const uint32_t c0 = Rgb565(high), c1 = Rgb565(low);
    uint32_t palette[4] = {};
    for (int c = 0; c < 3; ++c) {
        const uint32_t p0 = Widen(high, c), p1 = Widen(low, c);
        palette[0] |= p0 << (8 * c);
        palette[1] |= p1 << (8 * c);
        palette[2] |= (2 * p0 + p1) / 3 << (8 * c);
        palette[3] |= (p0 + 2 * p1) / 3 << (8 * c);
    }

    // Each pixel alone in a 64-bit lane with its alpha cleared, so that one sum of absolute differences gives the
    // distances of two pixels at a time.
    const __m128i colorBytes = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    __m128i pairs[8];
    for (int r = 0; r < 4; ++r) {
        const __m128i color = _mm_and_si128(rows.row[r], colorBytes);
        pairs[2 * r] = _mm_unpacklo_epi32(color, zero);
        pairs[2 * r + 1] = _mm_unpackhi_epi32(color, zero);
    }
    __m128i d[4][2];
    for (int k = 0; k < 4; ++k) Distances(pairs, palette[k], d[k][0], d[k][1]);

    __m128i high1[2], low1[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i d0OverD3 = _mm_cmpgt_epi16(d[0][h], d[3][h]);
        high1[h] = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(d[1][h], d[2][h]), _mm_cmpgt_epi16(d[0][h], d[2][h])),
                                _mm_and_si128(d0OverD3, _mm_cmpgt_epi16(d[1][h], d[3][h])));
        low1[h] = _mm_and_si128(d0OverD3, _mm_cmpgt_epi16(d[2][h], d[3][h]));
    }
    const auto highBits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(high1[0], high1[1])));
    const auto lowBits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low1[0], low1[1])));
    const uint32_t indices = Spread16(lowBits) | Spread16(highBits) << 1;
    return c0 | c1 << 16 | uint64_t(indices) << 32;
}

void EncodeBlock(const std::byte* first, size_t rowPitch, std::byte* out)
{
    const BlockRows rows = LoadRows(first, rowPitch);
    __m128i low, high;
    BoundingBox(rows, low, high);
    const auto lowBytes = static_cast<uint32_t>(_mm_cvtsi128_si32(low));
    const auto highBytes = static_cast<uint32_t>(_mm_cvtsi128_si32(high));
    const uint64_t alphaHalf = EncodeBC3AlphaBlock(rows, highBytes >> 24, lowBytes >> 24);
    const uint64_t colorHalf = EncodeBC3ColorBlock(rows, lowBytes, highBytes);
    std::memcpy(out, &alphaHalf, 8);
    std::memcpy(out + 8, &colorHalf, 8);
}

// A block that the image's edge cuts, filled out with copies of the last column and row.
void EncodeEdgeBlock(const std::byte* pixels, size_t rowPitch, int32_t columns, int32_t rows, std::byte* out)
{
    std::byte block[4 * 4 * PixelBytes];
    for (int32_t r = 0; r < 4; ++r) {
        const std::byte* row = pixels + size_t(std::min(r, rows - 1)) * rowPitch;
        for (int32_t c = 0; c < 4; ++c) {
            std::memcpy(block + (r * 4 + c) * PixelBytes, row + size_t(std::min(c, columns - 1)) * PixelBytes,
                        PixelBytes);
        }
    }
    EncodeBlock(block, 4 * PixelBytes, out);
}

bool GeometryFits(size_t available, size_t rowPitch, int32_t width, int32_t height)
{
    const uint64_t rowBytes = uint64_t(width) * PixelBytes;
    if (rowPitch < rowBytes) return false;
    const uint64_t rowsBefore = uint64_t(height) - 1;
    if (rowsBefore > 0 && rowPitch > available / rowsBefore) return false;
    return available - rowsBefore * rowPitch >= rowBytes;
}

}  // namespace

std::byte* CompressBC3(std::span<const std::byte> pixels, size_t rowPitch, std::span<std::byte> out, int32_t width,
                       int32_t height, uint32_t* outSize)
{
    if (!outSize) {
        COMPRESSION_FAULT();
        return nullptr;
    }
    *outSize = 0;
    const uint64_t size = CompressedBC3Size(width, height);
    if (size == 0) return out.data();
    if (size > std::numeric_limits<uint32_t>::max() || size > out.size() ||
        !GeometryFits(pixels.size(), rowPitch, width, height)) {
        COMPRESSION_FAULT();
        return nullptr;
    }

    const int32_t wholeColumns = width / 4;
    std::byte* block = out.data();
    for (int32_t y = 0; y < height; y += 4) {
        const std::byte* row = pixels.data() + size_t(y) * rowPitch;
        const int32_t rows = std::min(4, height - y);
        for (int32_t bx = 0; bx < wholeColumns; ++bx, block += BlockBytes) {
            const std::byte* first = row + size_t(bx) * 4 * PixelBytes;
            if (rows == 4) {
                EncodeBlock(first, rowPitch, block);
            } else {
                EncodeEdgeBlock(first, rowPitch, 4, rows, block);
            }
        }
        if (width % 4 != 0) {
            EncodeEdgeBlock(row + size_t(wholeColumns) * 4 * PixelBytes, rowPitch, width % 4, rows, block);
            block += BlockBytes;
        }
    }
    *outSize = static_cast<uint32_t>(size);
    return out.data();
}

}  // namespace tevra
