#pragma once
// The real-time BC3 (DXT5) encoder of large 32-bit texture updates: one fixed-cost pass per 4 x 4 block, end points
// from the slightly shrunk bounding box of the block's bytes, every index chosen by comparisons. Its exact output is
// part of what the game sends, so the choices below must not change.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

// Bytes that CompressBC3 writes for a width x height image: 16 for every started 4 x 4 block, 0 when either is
// below 1.
constexpr uint64_t CompressedBC3Size(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return 0;
    return ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) * 16;
}

// Encodes width x height pixels of 4 bytes each, row y starting at byte y x rowPitch of pixels, into blocks in
// row-major order. Bytes 0 to 2 of a pixel are the colour (byte 0 in the end points' top five bits), byte 3 the
// alpha; the texture's format is not looked at. A block that the image's right or bottom edge cuts repeats the last
// column and row, so nothing outside the image is read and exactly CompressedBC3Size bytes are written.
// Returns out's start with *outSize set; an empty image writes nothing and reports 0 bytes. When pixels or out are
// too small for the geometry, or rowPitch is below 4 x width, it reports, writes nothing, sets *outSize to 0 and
// returns null (and so without outSize).
std::byte* CompressBC3(std::span<const std::byte> pixels, size_t rowPitch, std::span<std::byte> out, int32_t width,
                       int32_t height, uint32_t* outSize);

}  // namespace tevra
