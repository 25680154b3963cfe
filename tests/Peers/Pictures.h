#pragma once
// The player's view of a frame: a baseline JPEG from the video port decoded to RGB with libjpeg-turbo, and a few
// measures that tests read from the pixels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace peers {

struct Picture {
    uint32_t width = 0, height = 0;
    int components = 0;
    int lumaH = 0, lumaV = 0, chromaH = 0, chromaV = 0;  // sampling factors; 2 x 2 against 1 x 1 is 4:2:0
    bool progressive = false;
    bool jfif = false;         // a JFIF APP0 marker was seen
    std::vector<uint8_t> rgb;  // top-down rows, 3 bytes a pixel

    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    // The share of pixels (0 to 1) whose red, green and blue satisfy the test, over the whole picture or over a
    // rectangle given in fractions of its width and height.
    double Share(const std::function<bool(int r, int g, int b)>& test, double left = 0, double top = 0,
                 double right = 1, double bottom = 1) const;
};

// False, with the picture left empty, when the bytes are not a JPEG that decodes whole.
bool DecodeJpeg(const std::vector<uint8_t>& file, Picture& out);

// The number that the endurance game draws into each frame: 32 cells of 16 x 32 pixels in two rows along the top of
// a 256-pixel-wide picture, bit 0 first, white for 1, read at their centres. False when the picture is not such a
// frame (another width, or a cell neither black nor white).
bool ReadFrameNumber(const Picture& picture, uint32_t& number);

// A pixel that is plainly red: red strong, green and blue far below it.
inline bool IsRed(int r, int g, int b)
{
    return r > 80 && 3 * g < r && 3 * b < r;
}

}  // namespace peers
