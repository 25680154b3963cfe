#include "Rendering/Stages/CloudOMStage.h"

#include "Rendering/Stages/StageReferences.h"

namespace tevra {

CloudOMStage::~CloudOMStage()
{
    Reset();
}

void CloudOMStage::SetDefaults()
{
    for (float& factor : blendFactor) factor = 1.0f;
    sampleMask = 0xFFFFFFFF;
}

void CloudOMStage::Reset()
{
    uint32_t oldBlend = blendState;
    uint32_t oldDepthStencil = depthStencilState;
    uint32_t oldView = depthStencilView;
    renderTargetCount = uavStartSlot = uavCount = outputResourceCount = 0;
    blendState = depthStencilState = stencilRef = depthStencilView = depthStencilResource = 0;
    initialCountsGiven = 0;
    DropHandle(oldBlend);
    DropHandle(oldDepthStencil);
    DropHandle(oldView);
    DropAll(renderTargets);
    DropAll(unorderedAccessViews);
    for (uint32_t i = 0; i < RenderTargetSlots; ++i) outputResources[i] = initialCounts[i] = 0;
    blendUnknown = depthStencilUnknown = false;
    SetDefaults();
}

}  // namespace tevra
