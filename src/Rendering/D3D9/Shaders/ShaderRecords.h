#pragma once
// The plain records that the token decoder makes of a Direct3D 9 shader and the HLSL writer reads. A
// ShaderDeclaration also leaves the converter as a signature and is stored by the shader cache, so its layout is fixed.

#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"
#include <cstdint>

namespace tevra {

// What a register reference is, whatever register type and shader model it was spelt with.
enum ShaderRegisterKind : int32_t {
    ShaderKindNone = -1,
    ShaderKindInput = 0,
    ShaderKindTemp = 1,
    ShaderKindConstFloat = 2,
    ShaderKindAddress = 3,  // a0 of a vertex shader, t registers of a shader model 1 pixel shader
    ShaderKindConstBool = 4,
    ShaderKindConstInt = 5,
    ShaderKindLoop = 6,
    ShaderKindPredicate = 7,
    ShaderKindSampler = 8,
    ShaderKindTexCoord = 9,
    ShaderKindFace = 10,
    ShaderKindPosition = 11,
    ShaderKindOutPosition = 12,
    ShaderKindOutFog = 13,
    ShaderKindOutPointSize = 14,
    ShaderKindOutColor = 15,
    ShaderKindOutTexCoord = 16,
    ShaderKindOutput = 17,
    ShaderKindOutTarget = 18,
    ShaderKindOutDepth = 19,
    ShaderKindScratch = 20,
};

// The names under which the HLSL text spells each kind, indexed by kind.
inline constexpr const char* ShaderKindNames[] = {"v",    "r",  "c",  "addr",  "b",    "i",      "aL",
                                                  "p0",   "s",  "t",  "vface", "vpos", "oPos",   "oFog",
                                                  "oPts", "oD", "oT", "o",     "oC",   "oDepth", "tmp"};

inline constexpr bool IsOutputKind(int32_t kind)
{
    return kind >= ShaderKindOutPosition && kind <= ShaderKindOutDepth;
}

inline constexpr uint32_t IdentitySwizzle = 0xE4;

// Declaration usages (the format's D3DDECLUSAGE order) and the sampler usages of this converter.
enum ShaderUsage : int32_t {
    ShaderUsageNone = -1,
    ShaderUsagePosition = 0,
    ShaderUsagePointSize = 4,
    ShaderUsageTexCoord = 5,
    ShaderUsagePositionT = 9,
    ShaderUsageColor = 10,
    ShaderUsageFog = 11,
    ShaderUsageDepth = 12,
    ShaderUsageSample = 13,
    ShaderUsageSamplerUnknown = 14,
    ShaderUsageSampler2D = 15,
    ShaderUsageSamplerCube = 16,
    ShaderUsageSamplerVolume = 17,
};

inline constexpr const char* ShaderSemanticNames[] = {
    "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
    "BINORMAL", "TESSFACTOR",  "POSITIONT",    "COLOR",  "FOG",   "DEPTH",    "SAMPLE"};
inline constexpr int32_t ShaderSemanticCount = sizeof(ShaderSemanticNames) / sizeof(ShaderSemanticNames[0]);

// One register reference. packed: bits 0-15 index, 16-23 swizzle, 24-27 write mask, 28-31 source modifier.
struct ShaderOperand {
    int32_t kind = ShaderKindNone;
    uint32_t packed = IdentitySwizzle << 16;
    uint32_t registerNumber = UINT32_MAX;

    uint32_t Index() const { return packed & 0xFFFF; }
    uint32_t Swizzle() const { return (packed >> 16) & 0xFF; }
    uint32_t Mask() const { return (packed >> 24) & 0xF; }
    uint32_t Modifier() const { return packed >> 28; }
    void SetIndex(uint32_t index) { packed = (packed & ~0xFFFFu) | (index & 0xFFFF); }
    void SetSwizzle(uint32_t swizzle) { packed = (packed & ~0xFF0000u) | ((swizzle & 0xFF) << 16); }
    void SetMask(uint32_t mask) { packed = (packed & ~0xF000000u) | ((mask & 0xF) << 24); }
};

// Instruction modifiers: 1 to 6 the comparison of IFC and BREAKC, 7 saturate, 8 to 14 a result shift + 11.
inline constexpr int32_t ShaderModifierSaturate = 7;
inline constexpr int32_t ShaderModifierShiftBase = 11;

// Texture-load controls kept from the instruction token.
inline constexpr uint32_t ShaderTexLoadProject = 1;
inline constexpr uint32_t ShaderTexLoadBias = 2;

struct ShaderInstruction {
    int32_t opcode = -1;
    int32_t modifier = 0;
    ShaderOperand operands[5];
    ShaderOperand relative[5];
    int32_t shiftUnderSaturate = 0;  // a result shift that stands beside saturate, applied before it
    uint32_t controls = 0;           // instruction bits 16-23 (texld's project and bias)
};

// One DEF, DEFI or DEFB: four floats, four integers, or a bool in value[0].
struct ShaderConstantDefinition {
    int32_t kind;
    uint32_t packed;
    uint32_t registerNumber;
    uint32_t value[4];

    uint32_t Index() const { return packed & 0xFFFF; }
};

}  // namespace tevra
