#include "Rendering/Stages/CloudSOStage.h"

#include "Rendering/Stages/StageReferences.h"

namespace tevra {

CloudSOStage::~CloudSOStage()
{
    Reset();
}

void CloudSOStage::Reset()
{
    DropAll(targets);
    count = 0;
    for (uint32_t& offset : offsets) offset = 0;
}

void CloudSOStage::SetTargets(uint32_t newCount, const uint32_t* handles, const uint32_t* newOffsets)
{
    if (newCount > TargetSlots) newCount = TargetSlots;
    for (uint32_t i = 0; i < newCount; ++i) {
        Rebind(targets[i], handles[i]);
        offsets[i] = newOffsets ? newOffsets[i] : 0;
    }
    count = newCount;
}

}  // namespace tevra
