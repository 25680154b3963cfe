/*
 * Redirects the drawing of child objects into the surface's own texture and passes statistics
 * output on to the child text. Draw saves neither the previous target nor the viewport;
 * GuiRenderer::Draw does that around the call.
 */
#include "Rendering/Gui/GuiSurface.h"

#include "Rendering/Gui/GuiRenderer.h"
#include "Rendering/Gui/GuiText.h"

#include <cstdarg>

namespace tevra {

void GuiSurface::Draw()
{
    if (!targetView || !renderer) return;
    ID3D11DeviceContext* context = renderer->Context();
    const float clear[4] = {0, 0, 0, 0};
    context->ClearRenderTargetView(targetView.Get(), clear);
    ID3D11RenderTargetView* target = targetView.Get();
    context->OMSetRenderTargets(1, &target, nullptr);
    const D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(rect.width), static_cast<float>(rect.height), 0, 1};
    context->RSSetViewports(1, &viewport);
    // Comes last because the children draw into whatever target and viewport are bound.
    GuiObject::Draw();
}

int GuiSurface::Print(const wchar_t* format, ...)
{
    if (!statisticsText) return 0;
    va_list arguments;
    va_start(arguments, format);
    // A variadic argument list cannot be passed on through another "...", hence the va_list
    // variant.
    const int length = statisticsText->PrintV(format, arguments);
    va_end(arguments);
    return length;
}

void GuiSurface::ClearStatistics()
{
    if (statisticsText) statisticsText->Clear();
}

}  // namespace tevra
