#include "Rendering/Gui/FontDescription.h"

#include <charconv>
#include <cstdlib>

namespace tevra {

namespace {

constexpr size_t MaxKeyLength = 259;

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The leading integer of a value, as the stream extraction of the description reads it; 0 when there is none.
template <typename Integer>
bool ReadInteger(std::string_view text, Integer& out)
{
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end != text.data();
}

std::string_view NextWord(std::string_view& text)
{
    text = TrimBlanks(text);
    size_t end = text.find(' ');
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

void ReadGlyphKey(FontDescription& font, std::string_view key, std::string_view value)
{
    std::string_view rest = key.substr(5);  // after "Char "
    int64_t code = 0;
    if (!ReadInteger(NextWord(rest), code) || code < 0 || code > 255) return;
    const std::string_view word = NextWord(rest);
    int64_t number = 0;
    if (!ReadInteger(value, number)) return;
    GlyphMetrics& glyph = font.glyphs[static_cast<size_t>(code)];
    const auto byte = static_cast<uint8_t>(number);
    if (word == "Base")
        glyph.baseWidth = byte;
    else if (word == "Width")
        glyph.widthOffset = byte;
    else if (word == "X")
        glyph.xOffset = byte;
    else if (word == "Y")
        glyph.yOffset = byte;
}

}  // namespace

FontDescription ParseFontDescription(std::string_view text)
{
    FontDescription font;
    struct Field {
        std::string_view key;
        uint64_t FontDescription::* field;
    };
    constexpr Field fields[] = {
        {"Image Width", &FontDescription::imageWidth}, {"Image Height", &FontDescription::imageHeight},
        {"Cell Width", &FontDescription::cellWidth},   {"Cell Height", &FontDescription::cellHeight},
        {"Start Char", &FontDescription::startChar},   {"Font Height", &FontDescription::fontHeight},
    };
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t comma = line.find(',');
        // No comma (npos) or a key longer than a key can be.
        if (comma > MaxKeyLength) continue;
        const std::string_view key = line.substr(0, comma);
        const std::string_view value = line.substr(comma + 1);
        bool known = false;
        for (const Field& field : fields) {
            if (key != field.key) continue;
            uint64_t number = 0;
            if (ReadInteger(value, number)) font.*field.field = number;
            known = true;
        }
        if (!known && key.size() > 5 && key.substr(0, 5) == "Char ") ReadGlyphKey(font, key, value);
    }
    font.halfHeight = font.fontHeight / 2;
    font.charWidth = font.glyphs['A'].baseWidth;
    return font;
}

}  // namespace tevra
