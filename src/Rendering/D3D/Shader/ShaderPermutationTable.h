#pragma once
// The descriptors of every internal shader kind, indexed by ShaderSlot(kind, stage); null where a kind has no shader
// for a stage.

#include "Rendering/D3D/Shader/ShaderDescriptor.h"

#include <array>

namespace tevra {

using ShaderDescriptorTable = std::array<const ShaderDescriptor*, ShaderSlotCount>;

const ShaderDescriptorTable& ShaderPermutationTable();

// The descriptor of a kind's stage, or null when the kind, the stage or the shader does not exist.
const ShaderDescriptor* FindShaderDescriptor(uint32_t kind, uint32_t stage);

// Resources named by the table and by the overlay; the build's resource list uses the same numbers.
enum ShaderResourceId : uint32_t {
    FixedFunctionShaderSourceId = 10084,
    GuiTextVertexShaderId = 10091,
    GuiTextPixelShaderId = 10092,
    GuiSurfaceVertexShaderId = 10095,
    GuiSurfacePixelShaderId = 10096,
    GuiRectangleVertexShaderId = 10097,
    GuiRectanglePixelShaderId = 10098,
};

// The kinds that the system itself draws with.
enum ShaderKind : uint32_t {
    ShaderKindFixedFunction = 0,
    ShaderKindPresentBlit = 1,
    ShaderKindColourFill = 2,
    ShaderKindGuiText = 23,
    ShaderKindGuiSurface = 25,
    ShaderKindGuiRectangle = 26,
};

}  // namespace tevra
