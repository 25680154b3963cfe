#include "Rendering/Stages/CloudRSStage.h"

#include "Rendering/Stages/StageReferences.h"

namespace tevra {

CloudRSStage::~CloudRSStage()
{
    Reset();
}

void CloudRSStage::Reset()
{
    uint32_t old = rasterizerState;
    rasterizerState = scissorCount = viewportCount = 0;
    DropHandle(old);
    for (D3D11_RECT& rect : scissors) rect = {};
    for (D3D11_VIEWPORT& viewport : viewports) viewport = {};
    stateUnknown = false;
}

void CloudRSStage::SetViewports(uint32_t count, const D3D11_VIEWPORT* newViewports)
{
    if (count > ViewportSlots) count = ViewportSlots;
    uint32_t kept = 0;
    // A NaN compares unequal to everything, so "not greater or smaller than 0" also stops at it.
    while (kept < count && newViewports && !(newViewports[kept].Width == 0.0f) &&
           !(newViewports[kept].Height == 0.0f) && newViewports[kept].Width == newViewports[kept].Width &&
           newViewports[kept].Height == newViewports[kept].Height) {
        ++kept;
    }
    viewportCount = kept;
    for (uint32_t i = 0; i < ViewportSlots; ++i) viewports[i] = i < kept ? newViewports[i] : D3D11_VIEWPORT{};
}

}  // namespace tevra
