#pragma once
// Overlay text: either one string, or (in line mode) a ring of lines drawn upwards from the bottom of the rectangle,
// the newest at the bottom, over a translucent background that fits the lines shown.

#include "Rendering/Gui/GuiObject.h"

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace tevra {

class GuiFont;
class GuiRectangle;
class GuiSurface;

class GuiText : public GuiObject {
public:
    static constexpr uint32_t DefaultColour = 0x000000FF;     // red
    static constexpr uint32_t BackgroundColour = 0xA0141414;  // dark grey, alpha 0xA0
    static constexpr size_t PrintLimit = 65536;

    GuiText(GuiSurface* surface, GuiRect rect);

    void Draw() override;
    bool PostDraw() override { return false; }

    // Stores the text and lays the object out with the font.
    void SetText(const std::wstring& text, std::shared_ptr<GuiFont> font);
    // Sizes the ring to the rectangle and the font, and replaces the background.
    void Layout(std::shared_ptr<GuiFont> font);
    // Empties every line and switches to line mode.
    void Clear();
    // Formats (Microsoft's wide conversions), splits at line feeds and writes each piece into the next ring entry.
    // Stores nothing when the ring has no lines. Returns the formatted length, -1 when a line cannot be stored.
    int Print(const wchar_t* format, ...);
    int PrintV(const wchar_t* format, va_list arguments);

    GuiSurface* surface;
    uint32_t colour = DefaultColour;
    std::wstring text;
    std::vector<std::wstring> lines;
    uint32_t lineCount = 0;
    uint32_t nextLine = 0;
    bool lineMode = false;
    std::shared_ptr<GuiFont> font;
    GuiRectangle* background = nullptr;  // owned as a child
};

// Creates the surface's statistics text, 2 pixels inside the surface, with the font.
GuiText* CreateStatisticsText(GuiSurface& surface, std::shared_ptr<GuiFont> font);

}  // namespace tevra
