#pragma once
// The output merger's shadow, with the resources bound as outputs: render target i puts its resource at entry i,
// an unordered-access view at its own slot number.

#include "Rendering/Stages/CloudBaseStage.h"

#include <cstdint>

namespace tevra {

class CloudOMStage final : public CloudBaseStage {
public:
    static constexpr uint32_t RenderTargetSlots = 8;
    static constexpr uint32_t UnorderedAccessSlots = 8;

    CloudOMStage() { SetDefaults(); }
    ~CloudOMStage() override;
    void Reset() override;
    void MarkUnknown() override { blendUnknown = depthStencilUnknown = true; }

    uint32_t renderTargetCount = 0;
    uint32_t uavStartSlot = 0;
    uint32_t uavCount = 0;
    uint32_t outputResourceCount = 0;
    float blendFactor[4] = {};
    uint32_t sampleMask = 0;
    uint32_t blendState = 0;
    uint32_t depthStencilState = 0;
    uint32_t stencilRef = 0;
    uint32_t renderTargets[RenderTargetSlots] = {};
    uint32_t outputResources[RenderTargetSlots] = {};
    uint32_t depthStencilView = 0;
    uint32_t unorderedAccessViews[UnorderedAccessSlots] = {};
    uint32_t initialCounts[UnorderedAccessSlots] = {};
    uint8_t initialCountsGiven = 0;
    uint32_t depthStencilResource = 0;  // the resource of the depth-stencil view, for the input hazards

    bool blendUnknown = false;
    bool depthStencilUnknown = false;

private:
    void SetDefaults();
};

}  // namespace tevra
