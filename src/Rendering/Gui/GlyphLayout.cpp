#include "Rendering/Gui/GlyphLayout.h"

namespace tevra {

namespace {

constexpr wchar_t Replacement = L'?';
constexpr uint32_t TabColumns = 4;

}  // namespace

void LayoutGlyphs(const FontDescription& font, std::wstring_view text, float startX, float viewportWidth,
                  std::vector<GlyphRecord>& records)
{
    records.clear();
    if (viewportWidth <= 0.0f) return;
    const float blank = 2.0f * static_cast<float>(font.glyphs[' '].baseWidth) / viewportWidth;
    float x = startX;
    uint32_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            x = startX;
            column = 0;
        } else if (c == L'\t') {
            const uint32_t step = TabColumns - column % TabColumns;
            x += blank * static_cast<float>(step);
            column += step;
        } else if (c == L' ') {
            x += blank;
            ++column;
        } else {
            const uint32_t code = static_cast<uint32_t>(c) <= 255 ? static_cast<uint32_t>(c) : Replacement;
            const auto column16 = static_cast<float>(code & 15), row16 = static_cast<float>(code >> 4);
            records.push_back({column16, row16, static_cast<float>(i), x});
            x += 2.0f * static_cast<float>(font.glyphs[code].baseWidth) / viewportWidth;
            ++column;
        }
    }
}

uint32_t CountColumns(std::wstring_view line)
{
    uint32_t columns = 0;
    for (wchar_t c : line) columns = c == L'\t' ? columns + TabColumns - columns % TabColumns : columns + 1;
    return columns;
}

}  // namespace tevra
