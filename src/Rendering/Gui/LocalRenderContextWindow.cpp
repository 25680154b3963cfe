/*
 * Shows rendered frames in a window that has its own D3D11 device. Each frame is copied on the
 * replay device into a shared texture, which the window then draws, so that texture is the link
 * between the two devices. The overlay is optional: guiSurface is set only after guiRenderer, so
 * testing the surface is enough before using both. CreateLocalRenderContextWindow builds the
 * device, renderer and window, and Update then runs once for each frame.
 */
#include "Rendering/Gui/LocalRenderContextWindow.h"

#include "Common/Utility/WideFormat.h"
#include "Rendering/Gui/DXGIHelper.h"
#include "Rendering/Gui/GuiFont.h"
#include "Rendering/Gui/GuiRenderer.h"
#include "Rendering/Gui/GuiSurface.h"
#include "Rendering/Gui/GuiText.h"
#include "Utility/PropertyStore.h"

#include <cstring>

namespace tevra {

namespace {

// Read once for the process.
bool DisplayStatistics()
{
    static const bool display = GetBoolProperty("Cloud.Local.DisplayStatistics", false);
    return display;
}

}  // namespace

LocalRenderContextWindow::LocalRenderContextWindow(IDXGIFactory1* factory, ID3D11Device* device,
                                                   ID3D11Texture2D* sharedTexture,
                                                   const D3D11_TEXTURE2D_DESC& description,
                                                   std::unique_ptr<GuiRenderer> renderer, const char* userId)
    : CloudWindowRenderTarget(static_cast<uint16_t>(description.Width), static_cast<uint16_t>(description.Height),
                              description.Format, factory, device),
      sharedTexture(sharedTexture)
{
    UpdateTitle(userId);
    // IsReady is part of the test because the swap chain is used next.
    if (!DisplayStatistics() || !renderer || !IsReady()) return;
    guiRenderer = std::move(renderer);
    ComPtr<ID3D11Texture2D> buffer;
    // The back buffer serves only to give the overlay the size of the window's picture.
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(&buffer)))) return;
    guiSurface = guiRenderer->CreateSurface(buffer.Get());
    // Without a surface the window goes on without its overlay.
    if (!guiSurface) return;
    CreateStatisticsText(*guiSurface, std::make_shared<GuiFont>(guiRenderer.get()));
}

// The surface and its children hold plain pointers to the renderer, so they must go before it
// does.
LocalRenderContextWindow::~LocalRenderContextWindow()
{
    sharedTexture.Reset();
    guiSurface.reset();
    guiRenderer.reset();
}

LRESULT LocalRenderContextWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == ToggleStatisticsKey) showStatistics = !showStatistics;
    // The toggle does not consume the key; the base class still handles the message.
    return CloudWindowRenderTarget::WindowProc(message, wParam, lParam);
}

void LocalRenderContextWindow::Update(ID3D11DeviceContext* replayContext, ID3D11Texture2D* frame,
                                      const OverlayStatisticsWriter* writer)
{
    // Messages come before the drawing, so a toggle handled here already applies to this frame,
    // and readiness is tested after them.
    PumpMessages();
    if (!IsReady()) return;
    // A resource cannot be copied onto itself, so a frame that already is the shared texture is
    // left alone. Without a context or a frame the shared texture is shown as it stands.
    if (replayContext && frame && sharedTexture && frame != sharedTexture.Get())
        replayContext->CopyResource(sharedTexture.Get(), frame);
    DrawSharedTexture(replayContext, sharedTexture.Get());
    if (guiSurface && showStatistics) {
        // Clearing first drops the previous frame's lines, so a null writer gives an empty
        // overlay. The overlay is drawn after the frame, to lie over it, and before Present.
        guiSurface->ClearStatistics();
        if (writer) writer->WriteStatistics(*guiSurface);
        guiRenderer->Draw(*guiSurface);
    }
    Present();
}

void LocalRenderContextWindow::UpdateTitle(const char* userId)
{
    // The limit of 256 stops the scan on a very long id and still tells it from a valid one: 256
    // fails the test for 255. An id such as "ab", with length 2, is shown as "<Invalid>".
    const size_t length = userId ? strnlen(userId, 256) : 0;
    const bool valid = length >= 3 && length <= 255;
    const std::wstring title = FormatWideString(L"Local Renderer - %S", valid ? userId : "<Invalid>");
    if (window) SetWindowTextW(window, title.c_str());
}

std::unique_ptr<LocalRenderContextWindow> CreateLocalRenderContextWindow(ID3D11Texture2D* sharedTexture,
                                                                         const D3D11_TEXTURE2D_DESC& description,
                                                                         const char* userId)
{
    ComPtr<IDXGIFactory1> factory = CreateDxgiFactory();
    ComPtr<IDXGIAdapter1> adapter = GetFirstAdapter(factory.Get());
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    if (!adapter || !CreateDeviceOnAdapter(adapter.Get(), device, context)) return nullptr;
    auto renderer =
        std::make_unique<GuiRenderer>(device.Get(), context.Get(), std::make_unique<ShaderManager>(device.Get()));
    // A failure here does not stop the window: GuiRenderer::Draw returns at once while IsReady is
    // false, and the frames are shown without an overlay.
    renderer->Init();
    auto window = std::make_unique<LocalRenderContextWindow>(factory.Get(), device.Get(), sharedTexture, description,
                                                             std::move(renderer), userId);
    // A window that cannot present (a format the swap chain refuses, say) is not kept.
    if (!window->IsReady()) return nullptr;
    return window;
}

}  // namespace tevra
