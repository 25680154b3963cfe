#pragma once
// The one JPEG entry point: a baseline JFIF file of quality 50 with 4:2:0 chroma, written into the caller's buffer.

#include <cstddef>
#include <cstdint>

namespace tevra {

constexpr int JpegQuality = 50;

// The order of the first three of a pixel's four bytes; the fourth is ignored. Both give the same file for the same
// colours.
enum class JpegPixelOrder : uint8_t { Rgbx, Bgrx };

// pixels: height rows of rowBytes, 4 bytes a pixel in the given order. Returns the file's length, or 0 when the
// arguments are unusable or the file would not fit into capacity bytes.
size_t EncodeJpeg(const uint8_t* pixels, uint32_t width, uint32_t height, size_t rowBytes, uint8_t* out,
                  size_t capacity, JpegPixelOrder order = JpegPixelOrder::Rgbx);

}  // namespace tevra
