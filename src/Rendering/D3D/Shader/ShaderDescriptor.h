#pragma once
// How each internal shader is made: one descriptor per kind and stage, either compiled from HLSL text with the
// permutation's macro values as defines, or loaded as bytecode from one resource per permutation.

#include <cstdint>

namespace tevra {

enum ShaderStage : uint32_t {
    ShaderStageVertex = 0,
    ShaderStagePixel = 1,
    ShaderStageCompute = 2,
    ShaderStageNone = 0xFFFFFFFF,
};

enum ShaderOrigin : uint32_t {
    ShaderOriginSource = 0,
    ShaderOriginPrecompiled = 1,
};

constexpr uint32_t ShaderStageCount = 3;
constexpr uint32_t ShaderKindCount = 35;
constexpr uint32_t ShaderSlotCount = ShaderKindCount * ShaderStageCount;

constexpr uint32_t ShaderSlot(uint32_t kind, uint32_t stage)
{
    return kind * ShaderStageCount + stage;
}

// A compile-time macro of a kind: it takes `bits` bits of the permutation index and may hold 0 to maxValue.
struct ShaderMacro {
    const char* name;
    uint32_t bits;
    uint32_t maxValue;
};

// One compiled permutation; resourceId 0 marks a permutation that has no shader.
struct ShaderPermutationEntry {
    uint64_t resourceId;
    uint64_t reserved;
};

struct ShaderDescriptor {
    ShaderOrigin origin;
    ShaderStage stage;
    const ShaderMacro* macros;
    uint32_t macroCount;
    // Compiled from source: the RCDATA resource of the HLSL text.
    uint32_t sourceResourceId;
    const char* entryPoint;
    uint32_t compileFlags;
    // Precompiled: one entry per permutation.
    const ShaderPermutationEntry* permutations;
    uint32_t permutationTableLength;
};

// The number of bits that a descriptor's macros take together (modulo 32, as the permutation count is a u32 shift).
uint32_t ShaderPermutationBits(const ShaderDescriptor& descriptor);

// The value of macro `index` within `permutation`: macros are packed from the lowest bit up in their list order.
uint32_t ShaderMacroValue(const ShaderDescriptor& descriptor, uint32_t index, uint32_t permutation);

}  // namespace tevra
