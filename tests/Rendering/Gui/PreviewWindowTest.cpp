// The preview window on the system's devices: the frame of the replay device reaches the window's own device (by
// upload, as Wine cannot share textures), with red statistics text on a dark panel that Insert hides, as a capture
// of the screen shows. Set QUORVEL_PREVIEW_CAPTURE to a file name to keep the capture as a bitmap.

#include "Common/Utility/JsonComplex.h"
#include "Rendering/Gui/DXGIHelper.h"
#include "Rendering/Gui/GuiSurface.h"
#include "Rendering/Gui/LocalRenderContextWindow.h"
#include "Rendering/LocalRenderer/RenderStatistics.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tevra;

constexpr UINT Width = 320;
constexpr UINT Height = 240;
constexpr int Left = 1400;
constexpr int Top = 700;

struct Pixel {
    int r, g, b;
};

// The four quadrants of the frame, in red, green, blue order: top left, top right, bottom left, bottom right.
constexpr Pixel Quadrants[4] = {{230, 40, 40}, {40, 200, 60}, {40, 60, 220}, {220, 210, 50}};

Pixel QuadrantAt(UINT x, UINT y)
{
    return Quadrants[(y < Height / 2 ? 0 : 2) + (x < Width / 2 ? 0 : 1)];
}

class Statistics : public OverlayStatisticsWriter {
public:
    void WriteStatistics(GuiSurface& surface) const override
    {
        surface.Print(L"%S", "Frames per second: 60");
        surface.Print(L"Bit rate: %.1f Mbit/s", 12.5);
    }
};

// The window's client area as the screen shows it, in RGB.
std::vector<Pixel> CaptureClientArea(HWND window)
{
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -static_cast<LONG>(Height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, Width, Height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    std::vector<Pixel> pixels(Width * Height);
    const auto* bgra = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = {bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4]};
    if (const char* path = std::getenv("QUORVEL_PREVIEW_CAPTURE")) {
        if (FILE* file = std::fopen(path, "wb")) {
            BITMAPFILEHEADER header = {};
            header.bfType = 0x4D42;
            header.bfOffBits = sizeof(header) + sizeof(info.bmiHeader);
            header.bfSize = header.bfOffBits + Width * Height * 4;
            std::fwrite(&header, sizeof(header), 1, file);
            std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file);
            std::fwrite(bits, 4, Width * Height, file);
            std::fclose(file);
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool Near(Pixel a, Pixel b, int tolerance = 12)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool IsRedText(Pixel p)
{
    return p.r > 120 && p.g < 90 && p.b < 90;
}

// Counts the pixels of the bottom-left text area that are red text or darker than the frame there.
void CountOverlay(const std::vector<Pixel>& pixels, int& red, int& dark)
{
    red = dark = 0;
    for (UINT y = Height - 44; y < Height; ++y) {
        for (UINT x = 2; x < 2 + 7 * 20; ++x) {
            const Pixel p = pixels[y * Width + x];
            const Pixel frame = QuadrantAt(x, y);
            if (IsRedText(p))
                ++red;
            else if (10 * (p.r + p.g + p.b) < 6 * (frame.r + frame.g + frame.b))
                ++dark;
        }
    }
}

bool FrameCornersShow(const std::vector<Pixel>& pixels)
{
    for (UINT y : {10u, Height / 2 + 10}) {
        for (UINT x : {Width - 10, Width / 2 + 10}) {
            if (!Near(pixels[y * Width + x], QuadrantAt(x, y))) return false;
        }
    }
    return Near(pixels[10 * Width + 10], QuadrantAt(10, 10));
}

// The replay device's side: a frame of four quadrants and the texture meant for sharing it.
struct ReplayFrame {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<ID3D11Texture2D> frame;
    ComPtr<ID3D11Texture2D> shared;
    D3D11_TEXTURE2D_DESC desc = {};

    bool Make()
    {
        if (!CreateReplayDevice(device, context)) return false;
        desc.Width = Width;
        desc.Height = Height;
        desc.MipLevels = desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.SampleDesc = {1, 0};
        desc.Usage = D3D11_USAGE_DEFAULT;
        std::vector<uint8_t> bytes(Width * Height * 4);
        for (UINT y = 0; y < Height; ++y) {
            for (UINT x = 0; x < Width; ++x) {
                const Pixel p = QuadrantAt(x, y);
                uint8_t* out = &bytes[(y * Width + x) * 4];
                out[0] = static_cast<uint8_t>(p.b);
                out[1] = static_cast<uint8_t>(p.g);
                out[2] = static_cast<uint8_t>(p.r);
                out[3] = 255;
            }
        }
        const D3D11_SUBRESOURCE_DATA data = {bytes.data(), Width * 4, 0};
        D3D11_TEXTURE2D_DESC sharedDesc = desc;
        sharedDesc.MiscFlags = D3D11_RESOURCE_MISC_SHARED;
        return SUCCEEDED(device->CreateTexture2D(&desc, &data, &frame)) &&
               SUCCEEDED(device->CreateTexture2D(&sharedDesc, nullptr, &shared));
    }
};

// Updates the window until what the screen shows of it meets the condition, or 20 s have passed.
std::vector<Pixel> UpdateUntil(HWND window, const std::function<void()>& update,
                               const std::function<bool(const std::vector<Pixel>&)>& condition)
{
    std::vector<Pixel> pixels;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        update();
        pixels = CaptureClientArea(window);
        if (condition(pixels)) return pixels;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return pixels;
}

TEST(ToSrgbFormat, PartnersAndFormatsWithoutOne)
{
    struct Case {
        DXGI_FORMAT in, out;
    } cases[] = {
        {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB},
        {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB},
        {DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM_SRGB},
        {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
        {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
        {DXGI_FORMAT_B8G8R8X8_UNORM, DXGI_FORMAT_B8G8R8X8_UNORM_SRGB},
        {DXGI_FORMAT_BC7_UNORM, DXGI_FORMAT_BC7_UNORM_SRGB},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_UNKNOWN},
        {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(ToSrgbFormat(c.in), c.out) << c.in;

    // B8G8R8A8_TYPELESS is reported first; continued, it finds its partner.
    tests::ChildOptions options;
    options.program = tests::BinDir() / "GuiReportChild.exe";
    options.arguments = {L"srgb-typeless-bgra"};
    const tests::ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.reports, 1);
    EXPECT_EQ(result.exitCode, static_cast<DWORD>(DXGI_FORMAT_B8G8R8A8_UNORM_SRGB));
}

TEST(PreviewWindow, ShowsTheFrameWithTheOverlayThatInsertToggles)
{
    ReplacePropertyRoot(std::make_unique<json::Complex>());
    SetBoolProperty("Cloud.Local.DisplayStatistics", true);

    ReplayFrame replay;
    ASSERT_TRUE(replay.Make());
    ID3D11DeviceContext* replayContext = replay.context.Get();
    ID3D11Texture2D* frame = replay.frame.Get();
    const D3D11_TEXTURE2D_DESC& desc = replay.desc;
    std::unique_ptr<LocalRenderContextWindow> window = CreateLocalRenderContextWindow(replay.shared.Get(), desc, "ab");
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->IsReady());
    ASSERT_TRUE(window->HasOverlay());
    wchar_t title[64] = {};
    GetWindowTextW(window->Window(), title, 64);
    EXPECT_STREQ(title, L"Local Renderer - <Invalid>");
    window->UpdateTitle("abc");
    GetWindowTextW(window->Window(), title, 64);
    EXPECT_STREQ(title, L"Local Renderer - abc");

    // Out of the way of other programs' windows, which open at the top left.
    SetWindowPos(window->Window(), HWND_TOPMOST, Left, Top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Statistics statistics;
    auto waitFor = [&](const std::function<bool(const std::vector<Pixel>&)>& condition) {
        return UpdateUntil(window->Window(), [&] { window->Update(replayContext, frame, &statistics); }, condition);
    };

    int red = 0, dark = 0;
    std::vector<Pixel> pixels = waitFor([&](const std::vector<Pixel>& shown) {
        CountOverlay(shown, red, dark);
        return FrameCornersShow(shown) && red > 100 && dark > 1000;
    });
    EXPECT_TRUE(FrameCornersShow(pixels));
    EXPECT_GT(red, 100);
    EXPECT_GT(dark, 1000);

    PostMessageW(window->Window(), WM_KEYDOWN, VK_INSERT, 0);
    pixels = waitFor([&](const std::vector<Pixel>& shown) {
        CountOverlay(shown, red, dark);
        return FrameCornersShow(shown) && red == 0 && dark == 0;
    });
    EXPECT_FALSE(window->showStatistics);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(dark, 0);
    EXPECT_TRUE(FrameCornersShow(pixels));

    PostMessageW(window->Window(), WM_KEYDOWN, VK_INSERT, 0);
    waitFor([&](const std::vector<Pixel>& shown) {
        CountOverlay(shown, red, dark);
        return red > 100;
    });
    EXPECT_TRUE(window->showStatistics);
    EXPECT_GT(red, 100);
    window.reset();
    ReplacePropertyRoot(std::make_unique<json::Complex>());
}

TEST(PreviewWindow, AFormatThatCannotBePresentedMakesNoWindow)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = Width;
    desc.Height = Height;
    desc.Format = DXGI_FORMAT_BC1_UNORM;
    EXPECT_FALSE(CreateLocalRenderContextWindow(nullptr, desc, "refused"));
    EXPECT_EQ(FindWindowW(L"Render Target Window", L"Local Renderer - refused"), nullptr);
}

// The replay's statistics lines, one overlay line each, as the render context writes them.
class StatisticsLines final : public OverlayStatisticsWriter {
public:
    explicit StatisticsLines(const RenderStatistics& statistics) : statistics(statistics) {}
    void WriteStatistics(GuiSurface& shown) const override
    {
        struct SurfaceLines final : OverlayLines {
            explicit SurfaceLines(GuiSurface& surface) : surface(surface) {}
            void AddLine(const char* text) override { surface.Print(L"%S", text); }
            GuiSurface& surface;
        } lines(shown);
        statistics.WriteOverlayText(lines);
    }

private:
    const RenderStatistics& statistics;
};

TEST(PreviewWindow, TheLocalRenderersWindowShowsTheReplaysStatistics)
{
    ReplacePropertyRoot(std::make_unique<json::Complex>());
    SetBoolProperty("Cloud.Local.DisplayStatistics", true);
    ReplayFrame replay;
    ASSERT_TRUE(replay.Make());
    std::unique_ptr<LocalRenderContextWindow> preview =
        CreateLocalRenderContextWindow(replay.shared.Get(), replay.desc, "abc");
    ASSERT_TRUE(preview);
    HWND window = FindWindowW(L"Render Target Window", L"Local Renderer - abc");
    ASSERT_NE(window, nullptr);
    SetWindowPos(window, HWND_TOPMOST, Left, Top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);

    const RenderStatistics statistics;
    StatisticsLines lines(statistics);
    int red = 0, dark = 0;
    const std::vector<Pixel> pixels = UpdateUntil(
        window, [&] { preview->Update(replay.context.Get(), replay.frame.Get(), &lines); },
        [&](const std::vector<Pixel>& shown) {
            CountOverlay(shown, red, dark);
            return Near(shown[5 * Width + 5], QuadrantAt(5, 5)) && red > 100 && dark > 1000;
        });
    // Every line of the replay's statistics: the panel reaches nearly to the top.
    EXPECT_TRUE(Near(pixels[5 * Width + 5], QuadrantAt(5, 5)));
    EXPECT_FALSE(Near(pixels[40 * Width + 5], QuadrantAt(5, 40)));
    EXPECT_GT(red, 100);
    EXPECT_GT(dark, 1000);
    preview.reset();
    ReplacePropertyRoot(std::make_unique<json::Complex>());
}

}  // namespace
