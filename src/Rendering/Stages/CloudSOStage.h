#pragma once
// The stream-output targets. A call of fewer targets leaves the later entries, and their references, as they were.

#include "Rendering/Stages/CloudBaseStage.h"

#include <cstdint>

namespace tevra {

class CloudSOStage final : public CloudBaseStage {
public:
    static constexpr uint32_t TargetSlots = 4;

    ~CloudSOStage() override;
    void Reset() override;
    void MarkUnknown() override {}

    // Holds the new targets before it drops the old, so that binding the same buffer again never frees it.
    void SetTargets(uint32_t count, const uint32_t* handles, const uint32_t* newOffsets);

    uint32_t count = 0;
    uint32_t targets[TargetSlots] = {};
    uint32_t offsets[TargetSlots] = {};
};

}  // namespace tevra
