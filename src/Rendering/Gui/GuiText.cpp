/*
 * Keeps the text of the overlay and draws it with a GuiFont, as one string or as a ring of lines.
 * Layout fixes the number of ring entries, PrintV overwrites them from nextLine on, and Draw walks
 * back from nextLine to find the newest first. Print, PrintV and Clear turn line mode on, and
 * SetText leaves the mode as it is. The background is a child, so Draw must fit it to the lines
 * before the base class draws the children.
 */
#include "Rendering/Gui/GuiText.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/WideFormat.h"
#include "Rendering/Gui/GlyphLayout.h"
#include "Rendering/Gui/GuiFont.h"
#include "Rendering/Gui/GuiRectangle.h"
#include "Rendering/Gui/GuiSurface.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

namespace tevra {

GuiText::GuiText(GuiSurface* surface, GuiRect rect) : GuiObject(surface ? surface->renderer : nullptr), surface(surface)
{
    this->rect = rect;
}

void GuiText::SetText(const std::wstring& newText, std::shared_ptr<GuiFont> newFont)
{
    text = newText;
    Layout(std::move(newFont));
}

// A rectangle 718 high with a font height of 16 gets 718 / 18 = 39 lines. The added 2 also keeps
// the divisor above zero when there is no font. A height of 0 gives an empty ring.
void GuiText::Layout(std::shared_ptr<GuiFont> newFont)
{
    uint32_t count = 0;
    const uint64_t fontHeight = newFont ? newFont->Description().fontHeight : 0;
    if (rect.height == 0)
        CLOUD_ASSERT_NONTERMINATING(L"Renderer_GUI_Area_Invalid");
    else
        count = static_cast<uint32_t>(rect.height / (fontHeight + 2));
    colour = DefaultColour;
    font = std::move(newFont);
    // With an unchanged line count the printed lines survive a new font. Otherwise nextLine
    // restarts at 0, so it cannot point past a smaller ring.
    if (count != lineCount || lines.size() != count) {
        lines.assign(count, std::wstring());
        lineCount = count;
        nextLine = 0;
    }

    // The child list owns the rectangle, so the pointer is cleared as soon as the child is
    // removed.
    if (background) RemoveChild(background);
    background = nullptr;
    auto rectangle = std::make_unique<GuiRectangle>(
        renderer, GuiRect{rect.x - 1, rect.y + 1, rect.width + 2, rect.height + 2}, sortKey, true);
    // If this fails the rectangle is still added, but it draws no quad and the text appears
    // without a background.
    rectangle->CreateColourTexture(BackgroundColour);
    background = static_cast<GuiRectangle*>(AddChild(std::move(rectangle)));
}

void GuiText::Clear()
{
    for (std::wstring& line : lines) line.clear();
    text.clear();
    nextLine = 0;
    lineMode = true;
}

int GuiText::Print(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = PrintV(format, arguments);
    va_end(arguments);
    return length;
}

int GuiText::PrintV(const wchar_t* format, va_list arguments)
{
    lineMode = true;
    if (!format) return 0;
    std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[PrintLimit]);
    if (!buffer) return 0;
    const size_t length = FormatWideV(buffer.get(), PrintLimit, format, arguments);
    // Guards the modulo and the indexing below against an empty ring.
    if (lineCount == 0 || lines.size() != lineCount) return static_cast<int>(length);
    std::wstring_view rest(buffer.get(), length);
    try {
        while (true) {
            const size_t end = rest.find(L'\n');
            // With 39 lines and nextLine at 38, "a\nb" puts "a" in entry 38 and "b" in entry 0.
            // Without a line feed, end is npos and substr takes the whole rest. A final line feed
            // stores one more, empty, entry.
            lines[nextLine].assign(rest.substr(0, end));
            nextLine = (nextLine + 1) % lineCount;
            if (end == std::wstring_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    } catch (const std::bad_alloc&) {
        return -1;  // the lines stored so far stay
    }
    return static_cast<int>(length);
}

void GuiText::Draw()
{
    const FontDescription* description = font && font->HasResources() ? &font->Description() : nullptr;
    if (lineMode && background) {
        uint32_t oldest = 0;
        uint32_t maxColumns = 0;
        for (uint32_t position = 1; position <= lineCount; ++position) {
            // Position 1 is the newest line. Adding lineCount before subtracting keeps the
            // unsigned sum from wrapping: with nextLine 0 and 39 lines it gives entry 38.
            const std::wstring& line = lines[(nextLine + lineCount - position) % lineCount];
            if (line.empty()) continue;
            // Ends up as the position of the highest line with text, so empty lines below it still
            // count towards the background's height.
            oldest = position;
            maxColumns = std::max(maxColumns, CountColumns(line));
        }
        if (oldest > 0 && description) {
            // Three lines with a font height of 16 and a half height of 8 give 24 * 3 + 8 = 80. In
            // a text 718 high the background's y is 638, relative to this object because
            // GuiRectangle::Draw adds the parent's position.
            const uint64_t h = (description->halfHeight + description->fontHeight) * oldest + description->halfHeight;
            background->visible = true;
            background->rect = {rect.x, static_cast<int32_t>(rect.height) - static_cast<int32_t>(h),
                                static_cast<uint32_t>(description->charWidth * (maxColumns + 1)),
                                static_cast<uint32_t>(h)};
        } else {
            background->visible = false;
        }
    }
    // The background is drawn here, before the glyphs, so that it lies beneath them.
    GuiObject::Draw();
    if (!description) return;
    if (!lineMode) {
        font->DrawText(static_cast<float>(rect.x), static_cast<float>(rect.y), text, colour);
        return;
    }
    const auto step = static_cast<float>(description->fontHeight + description->halfHeight);
    // The newest line sits one step above the bottom edge: 2 + 718 - 24 = 696. Empty lines still
    // move y up, which keeps their gap.
    float y = static_cast<float>(rect.y) + static_cast<float>(rect.height) - step;
    for (uint32_t position = 1; position <= lineCount; ++position) {
        const std::wstring& line = lines[(nextLine + lineCount - position) % lineCount];
        if (!line.empty()) font->DrawText(static_cast<float>(rect.x), y, line, colour);
        y -= step;
    }
}

GuiText* CreateStatisticsText(GuiSurface& surface, std::shared_ptr<GuiFont> font)
{
    // The widths and heights are unsigned, so min stops a surface smaller than 2 pixels from
    // wrapping to a huge size. A 1280 x 720 surface gives an area of 1278 x 718.
    const GuiRect area = {surface.rect.x + 2, surface.rect.y + 2, surface.rect.width - std::min(surface.rect.width, 2u),
                          surface.rect.height - std::min(surface.rect.height, 2u)};
    auto created = std::make_unique<GuiText>(&surface, area);
    // The surface owns the text from here on; the pointers kept in statisticsText and returned are
    // borrowed.
    GuiText* text = static_cast<GuiText*>(surface.AddChild(std::move(created)));
    surface.statisticsText = text;
    text->SetText(L"", std::move(font));
    return text;
}

}  // namespace tevra
