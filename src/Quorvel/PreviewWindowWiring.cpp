#include "Quorvel/PreviewWindowWiring.h"

#include "Rendering/Gui/GuiSurface.h"
#include "Rendering/Gui/LocalRenderContextWindow.h"

#include <new>

namespace tevra {

namespace {

// The replay's statistics lines, each one line of the overlay.
class StatisticsLines final : public OverlayStatisticsWriter, public OverlayLines {
public:
    explicit StatisticsLines(const RenderStatistics& statistics) : statistics(statistics) {}

    void WriteStatistics(GuiSurface& shown) override
    {
        surface = &shown;
        statistics.WriteOverlayText(*this);
        surface = nullptr;
    }
    void AddLine(const char* text) override
    {
        if (surface) surface->Print(L"%S", text);
    }

private:
    const RenderStatistics& statistics;
    GuiSurface* surface = nullptr;
};

class Preview final : public PreviewWindow {
public:
    explicit Preview(std::unique_ptr<LocalRenderContextWindow> window) : window(std::move(window)) {}

    void Update(ID3D11DeviceContext* replayContext, ID3D11Texture2D* frame, const RenderStatistics& statistics) override
    {
        StatisticsLines lines(statistics);
        window->Update(replayContext, frame, &lines);
    }
    void UpdateTitle(const UserIdText& userId) override { window->UpdateTitle(userId.text); }

private:
    std::unique_ptr<LocalRenderContextWindow> window;
};

}  // namespace

std::unique_ptr<PreviewWindow> CreatePreviewWindow(const PreviewWindowSetup& setup)
{
    try {
        std::unique_ptr<LocalRenderContextWindow> window =
            CreateLocalRenderContextWindow(setup.sharedTexture, setup.backBufferDesc, setup.userId.text);
        if (!window) return nullptr;
        return std::make_unique<Preview>(std::move(window));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace tevra
