#pragma once
// One declared or implied input, output or sampler of a Direct3D 9 shader. Arrays of it are the signatures that the
// converter hands out and the shader cache keeps on disk and hashes into its keys, so the layout is a file format.

#include <cstdint>

namespace tevra {

struct ShaderDeclaration {
    int32_t kind;     // the register kind, -1 for none
    uint32_t packed;  // bits 0-15 index, 16-23 swizzle, 24-27 write mask, 28-31 source modifier
    uint32_t registerNumber;
    int32_t usage;           // a D3DDECLUSAGE value, -1 for none; samplers 14 unknown, 15 2D, 16 cube, 17 volume
    uint32_t componentType;  // vertex input signatures only: 1 unsigned, 2 signed, 3 float; else 0

    // The usage index when declared, the register number when implied.
    uint32_t Index() const { return packed & 0xFFFF; }
};
static_assert(sizeof(ShaderDeclaration) == 20);

inline constexpr uint32_t ShaderComponentUInt = 1;
inline constexpr uint32_t ShaderComponentSInt = 2;
inline constexpr uint32_t ShaderComponentFloat = 3;

// The ranges that a decoded record can hold; a record outside them did not come from the converter.
constexpr int32_t ShaderDeclarationKindMin = -1;
constexpr int32_t ShaderDeclarationKindMax = 19;
constexpr int32_t ShaderDeclarationUsageMin = -1;
constexpr int32_t ShaderDeclarationUsageMax = 17;

constexpr bool IsValidShaderDeclaration(const ShaderDeclaration& record)
{
    return record.kind >= ShaderDeclarationKindMin && record.kind <= ShaderDeclarationKindMax &&
           record.usage >= ShaderDeclarationUsageMin && record.usage <= ShaderDeclarationUsageMax;
}

}  // namespace tevra
