#pragma once
// The ten stages of one context's shadow, in the order in which ClearState resets them.

#include "Rendering/Stages/CloudIAStage.h"
#include "Rendering/Stages/CloudOMStage.h"
#include "Rendering/Stages/CloudRSStage.h"
#include "Rendering/Stages/CloudSOStage.h"
#include "Rendering/Stages/CloudShaderStage.h"

#include <d3d11.h>

#include <cstdint>

namespace tevra {

class CloudStages {
public:
    static constexpr uint32_t Count = 10;

    CloudStages() = default;
    CloudStages(const CloudStages&) = delete;
    CloudStages& operator=(const CloudStages&) = delete;

    // The shader stage of a stage number of the stream (0 VS, 1 HS, 2 DS, 3 GS, 4 PS, 5 CS).
    CloudShaderStage& Shader(uint32_t stage) { return *shaders[stage]; }

    void ResetAll()
    {
        for (CloudBaseStage* stage : all) stage->Reset();
    }
    void MarkAllUnknown()
    {
        for (CloudBaseStage* stage : all) stage->MarkUnknown();
    }

    CloudIAStage ia;
    CloudShaderStage vs;
    CloudShaderStage hs;
    CloudShaderStage ds;
    CloudShaderStage gs;
    CloudSOStage so;
    CloudRSStage rs;
    CloudShaderStage ps;
    CloudOMStage om;
    CloudComputeShaderStage cs;
    CloudBaseStage* const all[Count] = {&ia, &vs, &hs, &ds, &gs, &so, &rs, &ps, &om, &cs};
    CloudShaderStage* const shaders[6] = {&vs, &hs, &ds, &gs, &ps, &cs};
};

}  // namespace tevra
