#pragma once
// The permutation numbers of the fixed-function shaders: each field is one macro of the fixed-function source, first
// macro in the lowest bits, as the shader manager unpacks them.

#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"

#include <d3d9.h>

#include <cstdint>
#include <span>

namespace tevra {

struct FixedFunctionKeys {
    uint32_t vertexKey = 0;
    uint32_t pixelKey = 0;
};

// Vertex key fields.
inline constexpr uint32_t FixedVertexPosition = 1u << 0;
inline constexpr uint32_t FixedVertexPositionT = 1u << 1;
inline constexpr uint32_t FixedVertexBlendWeights = 1u << 2;  // a 2-bit field, always 0 or 1
inline constexpr uint32_t FixedVertexBlendIndices = 1u << 4;
inline constexpr uint32_t FixedVertexNormal = 1u << 5;
inline constexpr uint32_t FixedVertexPointSize = 1u << 6;
inline constexpr uint32_t FixedVertexDiffuse = 1u << 7;
inline constexpr uint32_t FixedVertexSpecular = 1u << 8;
inline constexpr uint32_t FixedVertexTexCountShift = 9;

// Pixel key fields (bit 0, the normal, is always clear).
inline constexpr uint32_t FixedPixelDiffuse = 1u << 1;
inline constexpr uint32_t FixedPixelSpecular = 1u << 2;
inline constexpr uint32_t FixedPixelTexCountShift = 3;
inline constexpr uint32_t FixedPixelAlphaTestShift = 7;
inline constexpr uint32_t FixedPixelAlphaTestOff = 7;

// The number of texture-coordinate sets the shaders read: the highest TEXCOORD usage index + 1, at most 7.
uint32_t FixedFunctionTexCount(std::span<const D3DVERTEXELEMENT9> elements);

// elements: the declaration without its end marker. alphaFunction is a D3DCMPFUNC (1 to 8).
FixedFunctionKeys ComputeFixedFunctionKeys(std::span<const D3DVERTEXELEMENT9> elements, bool textureAtSampler0,
                                           uint32_t alphaTestEnable, uint32_t alphaFunction);

inline uint32_t FixedVertexTexCount(uint32_t vertexKey)
{
    return (vertexKey >> FixedVertexTexCountShift) & 0xF;
}

// The outputs of the fixed-function vertex shader of vertexKey, in the order in which the shader writes them, for the
// conversion of a game's pixel shader drawn with it. Answers the record count (at most 12).
uint32_t FixedFunctionOutputSignature(uint32_t vertexKey, ShaderDeclaration (&out)[32]);

}  // namespace tevra
