#pragma once
// Where the glyphs of a text go: one record per drawn character (cell column, cell row, index in the text, horizontal
// offset in clip space), tabs and blanks only moving on. Free of Windows headers.

#include "Rendering/Gui/FontDescription.h"

#include <string_view>
#include <vector>

namespace tevra {

struct GlyphRecord {
    float column;
    float row;
    float index;
    float x;
};

// Characters past 255 have no cell in the atlas and are drawn as "?".
void LayoutGlyphs(const FontDescription& font, std::wstring_view text, float startX, float viewportWidth,
                  std::vector<GlyphRecord>& records);

// The width of a line in character columns: a tab moves to the next multiple of 4.
uint32_t CountColumns(std::wstring_view line);

}  // namespace tevra
