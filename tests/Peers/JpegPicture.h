#pragma once
// A frame as the player sees it: the JPEG file decoded to RGB, with the facts of its header that tests check.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peers {

struct JpegPicture {
    uint32_t width = 0, height = 0;
    int components = 0;
    int lumaH = 0, lumaV = 0, chromaH = 0, chromaV = 0;  // sampling factors; 2 x 2 against 1 x 1 is 4:2:0
    bool progressive = false;
    bool jfif = false;         // a JFIF APP0 marker was seen
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes a pixel

    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// False, with the picture left empty, for bytes that do not decode whole.
bool DecodeJpeg(const std::vector<uint8_t>& file, JpegPicture& picture);

}  // namespace peers
