#pragma once
// Back-buffer pixel layouts that the stream can carry, and their conversion to 8-bit RGBA rows for the encoder.
// Floating-point buffers hold linear light and are encoded to sRGB; the others are copied as stored.

#include <cstddef>
#include <cstdint>

namespace tevra {

enum class FramePixelLayout : uint8_t {
    Unsupported,
    Rgba8,
    Bgra8,
    Bgrx8,
    Rgb10A2,
    Rgba16Unorm,
    Rgba16Float,
    B5G6R5,
    B5G5R5A1,
    B4G4R4A4,
};

// 0 for Unsupported.
size_t BytesPerPixel(FramePixelLayout layout);

// Converts width pixels of one row; source holds width × BytesPerPixel(layout) bytes, target width × 4.
void ConvertPixelRow(FramePixelLayout layout, const uint8_t* source, uint8_t* target, uint32_t width);

}  // namespace tevra
