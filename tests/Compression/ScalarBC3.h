/*
 * Turns 8-bit RGBA pixels into 16-byte BC3 blocks, row by row from the top left. The image
 * function gathers 4 x 4 pixels at a time; the block function takes its end points from each
 * channel's range and writes eight bytes of alpha, then eight of colour. No state passes between
 * blocks, so equal pixels give equal bytes.
 */
#pragma once
// The BC3 encoder's algorithm written plainly, a pixel and a byte at a time, from its description rather than from
// the vector code: the judge of the encoder's exact bytes in the tests and its reference in the benchmark.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tests {

inline void ScalarBC3Block(const uint8_t (&pixels)[16][4], uint8_t* out)
{
    int low[4], high[4];
    for (int c = 0; c < 4; ++c) {
        low[c] = 255;
        high[c] = 0;
        for (const auto& pixel : pixels) {
            low[c] = std::min<int>(low[c], pixel[c]);
            high[c] = std::max<int>(high[c], pixel[c]);
        }
        // A range of 0 to 255 gives 15, so the ends become 240 and 15; ranges below 16 stay whole.
        // The ends never cross.
        const int inset = (high[c] - low[c]) >> 4;
        high[c] -= inset;
        low[c] += inset;
    }

    const int a0 = high[3], a1 = low[3], mid = (a0 - a1) / 14;
    const int t[7] = {a1 + mid,
                      (6 * a0 + a1) / 7 + mid,
                      (5 * a0 + 2 * a1) / 7 + mid,
                      (4 * a0 + 3 * a1) / 7 + mid,
                      (3 * a0 + 4 * a1) / 7 + mid,
                      (2 * a0 + 5 * a1) / 7 + mid,
                      (a0 + 6 * a1) / 7 + mid};
    uint64_t alphaBits = 0;
    for (int i = 0; i < 16; ++i) {
        // Counts the thresholds at or above the pixel. With ends 240 and 15, alpha 200 is under
        // 223 alone: k = 2, which decodes to 207. The lowest alphas reach 8, which wraps to 0; the
        // swap below then makes that index 1 (a1) and the highest alphas' 1 index 0 (a0).
        int k = 1;
        for (int threshold : t) k += pixels[i][3] <= threshold;
        int index = k & 7;
        if (index < 2) index ^= 1;
        alphaBits |= uint64_t(index) << (3 * i);
    }
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(a1);
    for (int b = 0; b < 6; ++b) out[2 + b] = static_cast<uint8_t>(alphaBits >> (8 * b));

    auto rgb565 = [](const int* x) { return (x[0] & 0xF8) << 8 | (x[1] & 0xFC) << 3 | x[2] >> 3; };
    const int c0 = rgb565(high), c1 = rgb565(low);
    out[8] = static_cast<uint8_t>(c0);
    out[9] = static_cast<uint8_t>(c0 >> 8);
    out[10] = static_cast<uint8_t>(c1);
    out[11] = static_cast<uint8_t>(c1 >> 8);

    int palette[4][3];
    for (int c = 0; c < 3; ++c) {
        // Repeats the top bits below the kept 5 or 6, so distances are measured to the colours a
        // decoder rebuilds.
        auto widen = [c](int x) { return c == 1 ? (x & 0xFC) | x >> 6 : (x & 0xF8) | x >> 5; };
        palette[0][c] = widen(high[c]);
        palette[1][c] = widen(low[c]);
        palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
    uint32_t colorBits = 0;
    for (int i = 0; i < 16; ++i) {
        int d[4];
        for (int k = 0; k < 4; ++k) {
            d[k] = 0;
            for (int c = 0; c < 3; ++c) d[k] += std::abs(pixels[i][c] - palette[k][c]);
        }
        // The high bit means an interpolated colour beats both end points. Distances 300, 0, 200,
        // 100 give 0 and 1, so index 1. Comparisons are strict, so a flat block gets index 0
        // throughout.
        const uint32_t index = 2 * (((d[1] > d[2]) && (d[0] > d[2])) || ((d[0] > d[3]) && (d[1] > d[3]))) +
                               ((d[0] > d[3]) && (d[2] > d[3]));
        colorBits |= index << (2 * i);
    }
    std::memcpy(out + 12, &colorBits, 4);
}

// The whole image; a block that the edge cuts repeats the last column and row.
inline void ScalarBC3(const uint8_t* pixels, size_t rowPitch, int width, int height, uint8_t* out)
{
    for (int by = 0; by < (height + 3) / 4; ++by) {
        // Needs 16 bytes in out for each block, partial ones included.
        for (int bx = 0; bx < (width + 3) / 4; ++bx, out += 16) {
            uint8_t block[16][4];
            for (int i = 0; i < 16; ++i) {
                const int x = std::min(4 * bx + i % 4, width - 1), y = std::min(4 * by + i / 4, height - 1);
                std::memcpy(block[i], pixels + size_t(y) * rowPitch + size_t(x) * 4, 4);
            }
            ScalarBC3Block(block, out);
        }
    }
}

}  // namespace tests
