#pragma once
// The input assembler's shadow.

#include "Rendering/Stages/CloudBaseStage.h"

#include <cstdint>

namespace tevra {

class CloudIAStage final : public CloudBaseStage {
public:
    static constexpr uint32_t VertexBufferSlots = 32;

    ~CloudIAStage() override;
    void Reset() override;
    void MarkUnknown() override
    {
        unknown = AllUnknown;
        vertexBuffersUnknown = 0xFFFFFFFF;
    }

    // The filters of the scalar bindings that must send their next call whatever the shadow says.
    enum Unknown : uint32_t { IndexBufferUnknown = 1, InputLayoutUnknown = 2, TopologyUnknown = 4, AllUnknown = 7 };

    uint32_t indexBuffer = 0;
    uint32_t indexFormat = 0;
    uint32_t indexOffset = 0;
    uint32_t inputLayout = 0;
    uint32_t topology = 0;
    uint32_t vertexBuffers[VertexBufferSlots] = {};
    uint32_t strides[VertexBufferSlots] = {};
    uint32_t offsets[VertexBufferSlots] = {};
    uint32_t unknown = 0;               // Unknown bits
    uint32_t vertexBuffersUnknown = 0;  // bit per slot
};

}  // namespace tevra
