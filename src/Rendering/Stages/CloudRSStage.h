#pragma once
// The rasterizer's shadow. Only the leading run of usable viewports is kept, though the command carries them all.

#include "Rendering/Stages/CloudBaseStage.h"

#include <d3d11.h>

#include <cstdint>

namespace tevra {

class CloudRSStage final : public CloudBaseStage {
public:
    static constexpr uint32_t ViewportSlots = 16;
    static constexpr uint32_t ScissorSlots = 16;

    ~CloudRSStage() override;
    void Reset() override;
    void MarkUnknown() override { stateUnknown = true; }

    // Keeps the viewports up to the first with a width or height that is 0 (or NaN); zeroes the rest.
    void SetViewports(uint32_t count, const D3D11_VIEWPORT* newViewports);

    uint32_t scissorCount = 0;
    uint32_t viewportCount = 0;
    uint32_t rasterizerState = 0;
    D3D11_RECT scissors[ScissorSlots] = {};
    D3D11_VIEWPORT viewports[ViewportSlots] = {};
    bool stateUnknown = false;
};

}  // namespace tevra
