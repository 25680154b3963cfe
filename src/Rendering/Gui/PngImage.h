#pragma once
// Decodes an image file held in memory (the overlay's PNG atlas) to RGBA8 rows through the system's imaging
// component, since the system's texture loader is not to be relied on.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tevra {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // rows of width x 4 bytes
};

// False when the bytes are not an image the system can decode.
bool DecodeImageToRgba(std::span<const std::byte> bytes, RgbaImage& image);

}  // namespace tevra
