// The statistics overlay on a real device: red glyphs on a dark panel that fits the lines shown, nothing where
// there is no text, and the ring of lines with its edges.

#include "Rendering/Gui/GuiFont.h"
#include "Rendering/Gui/GuiRectangle.h"
#include "Rendering/Gui/GuiRenderer.h"
#include "Rendering/Gui/GuiSurface.h"
#include "Rendering/Gui/GuiText.h"

#include <gtest/gtest.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tevra;
using Microsoft::WRL::ComPtr;

constexpr UINT Width = 320;
constexpr UINT Height = 200;
constexpr uint8_t Frame[4] = {0, 96, 192, 255};

struct Pixel {
    int r, g, b;
};

class GuiOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
        ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                    &level, 1, D3D11_SDK_VERSION, &device, nullptr, &context),
                  S_OK);
        renderer =
            std::make_unique<GuiRenderer>(device.Get(), context.Get(), std::make_unique<ShaderManager>(device.Get()));
        ASSERT_TRUE(renderer->Init());
        font = std::make_shared<GuiFont>(renderer.get());
        ASSERT_TRUE(font->HasResources());
        EXPECT_EQ(font->Description().fontHeight, 12u);
        EXPECT_EQ(font->Description().charWidth, 7u);

        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = Width;
        desc.Height = Height;
        desc.MipLevels = desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc = {1, 0};
        desc.BindFlags = D3D11_BIND_RENDER_TARGET;
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &target), S_OK);
        ASSERT_EQ(device->CreateRenderTargetView(target.Get(), nullptr, &targetView), S_OK);
        surface = renderer->CreateSurface(target.Get());
        ASSERT_TRUE(surface);
        CreateStatisticsText(*surface, font);
        ASSERT_NE(surface->statisticsText, nullptr);
    }

    // Fills the frame, draws the overlay over it as the preview window does and reads the pixels back.
    void DrawOverlay()
    {
        const float clear[4] = {Frame[0] / 255.0f, Frame[1] / 255.0f, Frame[2] / 255.0f, 1.0f};
        context->ClearRenderTargetView(targetView.Get(), clear);
        ID3D11RenderTargetView* view = targetView.Get();
        context->OMSetRenderTargets(1, &view, nullptr);
        const D3D11_VIEWPORT viewport = {0, 0, Width, Height, 0, 1};
        context->RSSetViewports(1, &viewport);
        renderer->Draw(*surface);

        D3D11_TEXTURE2D_DESC desc = {};
        target->GetDesc(&desc);
        desc.BindFlags = 0;
        desc.Usage = D3D11_USAGE_STAGING;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
        context->CopyResource(staging.Get(), target.Get());
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        ASSERT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
        pixels.resize(Width * Height * 4);
        for (UINT row = 0; row < Height; ++row)
            std::memcpy(&pixels[row * Width * 4], static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                        Width * 4);
        context->Unmap(staging.Get(), 0);
    }

    Pixel At(UINT x, UINT y) const
    {
        const uint8_t* p = &pixels[(y * Width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool IsFrame(Pixel p) { return p.r == Frame[0] && p.g == Frame[1] && p.b == Frame[2]; }
    static bool IsRed(Pixel p) { return p.r > 100 && p.r > p.g + 60 && p.r > p.b; }

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    std::unique_ptr<GuiRenderer> renderer;
    std::shared_ptr<GuiFont> font;
    ComPtr<ID3D11Texture2D> target;
    ComPtr<ID3D11RenderTargetView> targetView;
    std::unique_ptr<GuiSurface> surface;
    std::vector<uint8_t> pixels;
};

TEST_F(GuiOverlay, LinesAreRedGlyphsOnADarkPanelAtTheBottomLeft)
{
    surface->ClearStatistics();
    surface->Print(L"ABC");
    surface->Print(L"Frames: %d %s", 60, L"fps");
    DrawOverlay();

    // Two lines of 18 pixels and a half line: the panel covers rows 158 to 199 and 7 x 15 columns from x 4.
    int red = 0;
    for (UINT y = 182; y < 194; ++y)
        for (UINT x = 3; x < 3 + 14 * 7; ++x) red += IsRed(At(x, y));
    EXPECT_GT(red, 60) << "newest line";
    red = 0;
    for (UINT y = 164; y < 176; ++y)
        for (UINT x = 3; x < 3 + 3 * 7; ++x) red += IsRed(At(x, y));
    EXPECT_GT(red, 20) << "older line";

    // Panel colour 0x14 at alpha 0xA0, blended twice: into the surface, then over the frame.
    const Pixel panel = At(100, 160);
    EXPECT_NEAR(panel.r, 8, 6);
    EXPECT_NEAR(panel.g, 44, 6);
    EXPECT_NEAR(panel.b, 79, 6);
    for (Pixel outside : {At(100, 150), At(120, 190), At(300, 20), At(0, 0)}) {
        EXPECT_TRUE(IsFrame(outside)) << outside.r << "," << outside.g << "," << outside.b;
    }
    for (UINT y = 0; y < 150; ++y)
        for (UINT x = 0; x < Width; x += 3) ASSERT_FALSE(IsRed(At(x, y))) << x << "," << y;
}

TEST_F(GuiOverlay, NoLinesLeaveTheFrameAsItIs)
{
    surface->Print(L"gone");
    surface->ClearStatistics();
    DrawOverlay();
    for (UINT y = 0; y < Height; ++y)
        for (UINT x = 0; x < Width; ++x) ASSERT_TRUE(IsFrame(At(x, y))) << x << "," << y;
}

TEST_F(GuiOverlay, TheRingKeepsTheNewestLines)
{
    GuiText text(surface.get(), {0, 0, 100, 3 * 14});
    text.SetText(L"", font);
    ASSERT_EQ(text.lineCount, 3u);
    ASSERT_NE(text.background, nullptr);
    EXPECT_EQ(text.children.size(), 1u);

    // Two characters split by a line feed take two lines; a trailing line feed leaves an empty one.
    text.Clear();
    EXPECT_EQ(text.Print(L"%s\n%s", L"a", L"b"), 3);
    EXPECT_EQ(text.lines[0], L"a");
    EXPECT_EQ(text.lines[1], L"b");
    text.Clear();
    text.Print(L"c\n");
    EXPECT_EQ(text.lines[0], L"c");
    EXPECT_EQ(text.lines[1], L"");
    EXPECT_EQ(text.nextLine, 2u);

    // A fourth line replaces the oldest.
    text.Clear();
    for (const wchar_t* line : {L"1", L"2", L"3", L"4"}) text.Print(L"%s", line);
    EXPECT_EQ(text.lines[0], L"4");
    EXPECT_EQ(text.lines[1], L"2");
    EXPECT_EQ(text.lines[2], L"3");
    EXPECT_EQ(text.nextLine, 1u);

    // Laying out again replaces the background rather than adding one.
    text.Layout(font);
    EXPECT_EQ(text.children.size(), 1u);

    // Lower than one line: nothing is stored and drawing has nothing to do.
    GuiText low(surface.get(), {0, 0, 100, 13});
    low.SetText(L"", font);
    EXPECT_EQ(low.lineCount, 0u);
    low.Clear();
    EXPECT_EQ(low.Print(L"%d", 12345), 5);
    EXPECT_TRUE(low.lines.empty());
    low.Draw();
    EXPECT_FALSE(low.background->visible);
}

}  // namespace
