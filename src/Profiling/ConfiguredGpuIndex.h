#pragma once
// The adapter that the configuration names for the preview window.

namespace tevra {

// The Integer property Cloud.Renderer.GPU, read at every call; -1 when it is absent or not an Integer.
int GetConfiguredGpuIndex();

}  // namespace tevra
