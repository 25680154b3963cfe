#pragma once
// The local renderer's preview window, made from the overlay room's window: the render context knows only its
// small window interface, the window knows nothing of the render context.

#include "Rendering/LocalRenderer/LocalRendererServices.h"

#include <memory>

namespace tevra {

// Null when the window's own device cannot be made.
std::unique_ptr<PreviewWindow> CreatePreviewWindow(const PreviewWindowSetup& setup);

}  // namespace tevra
