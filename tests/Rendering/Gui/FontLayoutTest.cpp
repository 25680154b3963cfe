// The font description and the glyph layout, without a device.

#include "Rendering/Gui/FontDescription.h"
#include "Rendering/Gui/GlyphLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace tevra;

TEST(FontDescription, ReadsKnownKeysAndSkipsTheRest)
{
    const FontDescription font = ParseFontDescription("Font Name,Some Mono\r\n"
                                                      "Image Width,256\r\n"
                                                      "Image Height,128\r\n"
                                                      "Cell Width,16\r\n"
                                                      "Cell Height,8\r\n"
                                                      "Start Char,32\r\n"
                                                      "Font Height,13\r\n"
                                                      "Global Width Offset,5\r\n"
                                                      "Char 65 Base Width,9\r\n"
                                                      "Char 65 Width Offset,1\r\n"
                                                      "Char 65 X Offset,2\r\n"
                                                      "Char 65 Y Offset,3\r\n"
                                                      "Char 300 Base Width,4\r\n"
                                                      "Char 255 Base Width,6\r\n"
                                                      "Char 66 Height,7\r\n"
                                                      "no comma here\r\n"
                                                      "Char 32 Base Width,5");
    EXPECT_EQ(font.imageWidth, 256u);
    EXPECT_EQ(font.imageHeight, 128u);
    EXPECT_EQ(font.cellWidth, 16u);
    EXPECT_EQ(font.cellHeight, 8u);
    EXPECT_EQ(font.startChar, 32u);
    EXPECT_EQ(font.fontHeight, 13u);
    EXPECT_EQ(font.halfHeight, 6u);
    EXPECT_EQ(font.charWidth, 9u);
    const GlyphMetrics& a = font.glyphs['A'];
    EXPECT_EQ(a.baseWidth, 9);
    EXPECT_EQ(a.widthOffset, 1);
    EXPECT_EQ(a.xOffset, 2);
    EXPECT_EQ(a.yOffset, 3);
    EXPECT_EQ(font.glyphs[255].baseWidth, 6);
    EXPECT_EQ(font.glyphs[300 % 256].baseWidth, 0);  // code 300 is skipped, not wrapped
    EXPECT_EQ(font.glyphs['B'].baseWidth, 0);
    EXPECT_EQ(font.glyphs[' '].baseWidth, 5);  // the last line needs no line end
}

TEST(GlyphLayout, TabsBlanksLineFeedsAndWideCharacters)
{
    FontDescription font;
    for (GlyphMetrics& glyph : font.glyphs) glyph.baseWidth = 7;
    font.glyphs['i'].baseWidth = 3;
    const float viewport = 700.0f;
    const float column = 2.0f * 7.0f / viewport;
    std::vector<GlyphRecord> records;

    // "abcde" fills columns 0 to 4; the tab at column 5 moves "x" to column 8.
    LayoutGlyphs(font, L"abcde\tx", 0.25f, viewport, records);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_FLOAT_EQ(records[5].x, 0.25f + 8 * column);
    EXPECT_EQ(records[5].index, 6.0f);
    EXPECT_EQ(records[5].column, static_cast<float>('x' % 16));
    EXPECT_EQ(records[5].row, static_cast<float>(int{'x'} >> 4));

    // A line feed goes back to the start without a record; a narrow glyph moves on by its own width.
    LayoutGlyphs(font, L"i j\nk", 0.0f, viewport, records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[1].x, 2.0f * 3.0f / viewport + column);
    EXPECT_FLOAT_EQ(records[2].x, 0.0f);

    // Past the atlas: drawn as "?".
    LayoutGlyphs(font, L"\x012C", 0.0f, viewport, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].column, static_cast<float>('?' % 16));
    EXPECT_EQ(records[0].row, static_cast<float>(int{'?'} >> 4));

    EXPECT_EQ(CountColumns(L"abcde\tx"), 9u);
    EXPECT_EQ(CountColumns(L"\t"), 4u);
    EXPECT_EQ(CountColumns(L""), 0u);
}

}  // namespace
