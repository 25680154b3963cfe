#pragma once
// The shadow of one programmable stage: its shader, constant buffers, samplers and shader-resource views, and for
// each view slot the resource the view looks at, so that binding that resource as an output can find it.

#include "Rendering/Stages/CloudBaseStage.h"

#include <cstdint>

namespace tevra {

class CloudShaderStage : public CloudBaseStage {
public:
    static constexpr uint32_t ConstantBufferSlots = 14;
    static constexpr uint32_t SamplerSlots = 16;
    static constexpr uint32_t ViewSlots = 128;

    ~CloudShaderStage() override;
    void Reset() override;
    void MarkUnknown() override;

    // The body of a constant-buffer bind: the slots of the call whose handle differs from the shadow (every slot in
    // local operation, whose renderer binds one run from the lowest set bit), as a mask and the handles in slot
    // order. Returns how many handles it wrote. The shadow is not changed here.
    uint32_t CollectChangedConstantBuffers(uint32_t startSlot, uint32_t count, const uint32_t* handles,
                                           uint32_t& slotMask, uint32_t* changedHandles) const;
    // Stores the constant buffers of a call, holding the new ones and dropping the old.
    void SetConstantBuffers(uint32_t startSlot, uint32_t count, const uint32_t* handles);
    // Stores the views of a call and the resource behind each; a view of an output is stored as 0 by the caller.
    void SetShaderResources(uint32_t startSlot, uint32_t count, const uint32_t* viewHandles,
                            const uint32_t* resourceHandles);

    bool ViewUnknown(uint32_t slot) const { return (viewsUnknown[slot / 64] >> (slot % 64)) & 1; }
    void MarkViewUnknown(uint32_t slot) { viewsUnknown[slot / 64] |= uint64_t(1) << (slot % 64); }

    uint32_t shader = 0;
    uint32_t constantBuffers[ConstantBufferSlots] = {};
    uint32_t samplers[SamplerSlots] = {};
    uint32_t views[ViewSlots] = {};
    uint32_t resources[ViewSlots] = {};

    // Filters that must send their next call whatever the shadow says.
    bool shaderUnknown = false;
    uint32_t constantBuffersUnknown = 0;  // bit per slot
    uint32_t samplersUnknown = 0;         // bit per slot
    uint64_t viewsUnknown[2] = {};        // bit per slot
};

// The compute stage adds its unordered-access views, which it holds like every other binding.
class CloudComputeShaderStage final : public CloudShaderStage {
public:
    static constexpr uint32_t UnorderedAccessSlots = 8;

    ~CloudComputeShaderStage() override;
    void Reset() override;

    uint32_t unorderedAccessViews[UnorderedAccessSlots] = {};
    uint32_t initialCounts[UnorderedAccessSlots] = {};
    uint32_t uavResources[UnorderedAccessSlots] = {};  // the resource of each view, for the input hazards
};

// Whether Cloud.Mode is "local" (any case), read once for the process.
bool ContextModeIsLocal();

}  // namespace tevra
