#include "Rendering/Stages/CloudIAStage.h"

#include "Rendering/Stages/StageReferences.h"

namespace tevra {

CloudIAStage::~CloudIAStage()
{
    Reset();
}

void CloudIAStage::Reset()
{
    uint32_t oldIndexBuffer = indexBuffer;
    uint32_t oldLayout = inputLayout;
    indexBuffer = indexFormat = indexOffset = inputLayout = topology = 0;
    DropHandle(oldIndexBuffer);
    DropHandle(oldLayout);
    DropAll(vertexBuffers);
    for (uint32_t slot = 0; slot < VertexBufferSlots; ++slot) strides[slot] = offsets[slot] = 0;
    unknown = vertexBuffersUnknown = 0;
}

}  // namespace tevra
