#pragma once
// The decoder of BC3 (DXT5) texture blocks, as the game's real-time compressor sends large 32-bit texture updates.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

// Expands the blocks (row-major, 16 bytes each, ceil(width / 4) to a row) into 32-bit pixels, bytes R, G, B, A in
// memory, with destinationPitchInPixels pixels from one row to the next. Writes stop at width and height, so the
// destination needs (height - 1) x pitch + width pixels; a payload with fewer blocks than the image decodes the
// blocks it holds. False (reported, nothing written) when the geometry does not fit the destination.
bool DecompressBC3(std::span<uint32_t> destination, int width, int height, int destinationPitchInPixels,
                   std::span<const std::byte> blocks);

}  // namespace tevra
