#pragma once
// The local renderer's preview window: every presented frame of the game, with the statistics overlay when
// Cloud.Local.DisplayStatistics is set (Insert hides and shows it). Lives on the render context thread.

#include "Rendering/Gui/CloudWindowRenderTarget.h"

#include <memory>

namespace tevra {

class GuiRenderer;
class GuiSurface;

// Writes the current statistics lines into the overlay (GuiSurface::Print, one line each).
class OverlayStatisticsWriter {
public:
    virtual void WriteStatistics(GuiSurface& surface) const = 0;

protected:
    ~OverlayStatisticsWriter() = default;
};

class LocalRenderContextWindow : public CloudWindowRenderTarget {
public:
    static constexpr UINT ToggleStatisticsKey = VK_INSERT;

    // The window takes the renderer; without the overlay setting it deletes it at once.
    LocalRenderContextWindow(IDXGIFactory1* factory, ID3D11Device* device, ID3D11Texture2D* sharedTexture,
                             const D3D11_TEXTURE2D_DESC& description, std::unique_ptr<GuiRenderer> renderer,
                             const char* userId);
    ~LocalRenderContextWindow() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // After each presented frame: messages, the frame copied from the replay device, the overlay, Present.
    void Update(ID3D11DeviceContext* replayContext, ID3D11Texture2D* frame, const OverlayStatisticsWriter* writer);
    // "Local Renderer - <user id>", or "<Invalid>" for an id not 3 to 255 characters long.
    void UpdateTitle(const char* userId);

    bool HasOverlay() const { return guiSurface != nullptr; }

    bool showStatistics = true;
    ComPtr<ID3D11Texture2D> sharedTexture;
    std::unique_ptr<GuiRenderer> guiRenderer;
    std::unique_ptr<GuiSurface> guiSurface;
};

// Makes the window as the local renderer's swap-chain set-up does: a factory and a device of its own on adapter 0,
// a shader manager and an overlay renderer on that device. Null when the window's device or swap chain cannot be
// made.
std::unique_ptr<LocalRenderContextWindow> CreateLocalRenderContextWindow(ID3D11Texture2D* sharedTexture,
                                                                         const D3D11_TEXTURE2D_DESC& description,
                                                                         const char* userId);

}  // namespace tevra
