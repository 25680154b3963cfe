#include "Rendering/Stages/CloudShaderStage.h"

#include "Rendering/Stages/StageReferences.h"
#include "Utility/PropertyStore.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tevra {

bool ContextModeIsLocal()
{
    static const bool local = [] {
        std::string mode;
        GetStringProperty(mode, "Cloud.Mode", "cloud");
        std::transform(mode.begin(), mode.end(), mode.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        return mode == "local";
    }();
    return local;
}

CloudShaderStage::~CloudShaderStage()
{
    CloudShaderStage::Reset();
}

void CloudShaderStage::Reset()
{
    uint32_t oldShader = shader;
    shader = 0;
    DropHandle(oldShader);
    DropAll(constantBuffers);
    DropAll(samplers);
    DropAll(views);
    for (uint32_t& resource : resources) resource = 0;
    shaderUnknown = false;
    constantBuffersUnknown = samplersUnknown = 0;
    viewsUnknown[0] = viewsUnknown[1] = 0;
}

void CloudShaderStage::MarkUnknown()
{
    shaderUnknown = true;
    constantBuffersUnknown = (1u << ConstantBufferSlots) - 1;
    samplersUnknown = (1u << SamplerSlots) - 1;
    viewsUnknown[0] = viewsUnknown[1] = ~uint64_t(0);
}

uint32_t CloudShaderStage::CollectChangedConstantBuffers(uint32_t startSlot, uint32_t count, const uint32_t* handles,
                                                         uint32_t& slotMask, uint32_t* changedHandles) const
{
    bool local = ContextModeIsLocal();
    slotMask = 0;
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t slot = startSlot + i;
        bool unknown = (constantBuffersUnknown >> slot) & 1;
        if (!local && !unknown && constantBuffers[slot] == handles[i]) continue;
        changedHandles[written++] = handles[i];
        slotMask |= 1u << slot;
    }
    return written;
}

void CloudShaderStage::SetConstantBuffers(uint32_t startSlot, uint32_t count, const uint32_t* handles)
{
    for (uint32_t i = 0; i < count; ++i) {
        Rebind(constantBuffers[startSlot + i], handles[i]);
        constantBuffersUnknown &= ~(1u << (startSlot + i));
    }
}

void CloudShaderStage::SetShaderResources(uint32_t startSlot, uint32_t count, const uint32_t* viewHandles,
                                          const uint32_t* resourceHandles)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t slot = startSlot + i;
        Rebind(views[slot], viewHandles[i]);
        resources[slot] = resourceHandles[i];
        viewsUnknown[slot / 64] &= ~(uint64_t(1) << (slot % 64));
    }
}

CloudComputeShaderStage::~CloudComputeShaderStage()
{
    CloudComputeShaderStage::Reset();
}

void CloudComputeShaderStage::Reset()
{
    DropAll(unorderedAccessViews);
    for (uint32_t slot = 0; slot < UnorderedAccessSlots; ++slot) initialCounts[slot] = uavResources[slot] = 0;
    CloudShaderStage::Reset();
}

}  // namespace tevra
