#pragma once
// The overlay font's description: lines "key,value" that size the atlas and give every glyph its widths and offsets.
// Free of Windows headers so that it can be tested natively.

#include <array>
#include <cstdint>
#include <string_view>

namespace tevra {

struct GlyphMetrics {
    uint8_t baseWidth = 0;
    uint8_t widthOffset = 0;
    uint8_t xOffset = 0;
    uint8_t yOffset = 0;
};

struct FontDescription {
    uint64_t imageWidth = 0;
    uint64_t imageHeight = 0;
    uint64_t cellWidth = 0;
    uint64_t cellHeight = 0;
    uint64_t startChar = 0;
    uint64_t fontHeight = 0;
    uint64_t charWidth = 0;   // the base width of "A"
    uint64_t halfHeight = 0;  // font height / 2
    std::array<GlyphMetrics, 256> glyphs{};
};

// Reads every line it knows and skips the others (font name, global offsets, glyph codes outside 0 to 255).
FontDescription ParseFontDescription(std::string_view text);

}  // namespace tevra
