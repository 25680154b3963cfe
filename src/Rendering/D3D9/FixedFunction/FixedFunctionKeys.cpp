/*
 * Packs a vertex declaration and a few draw states into the numbers that select a fixed-function
 * vertex and pixel shader. ComputeFixedFunctionKeys turns the declaration's usages into flags,
 * then adds the texture count and the alpha test. FixedFunctionOutputSignature goes the other way
 * and reads a vertex key back into the list of outputs. No state is kept between calls.
 */
#include "Rendering/D3D9/FixedFunction/FixedFunctionKeys.h"

#include "Rendering/D3D9/Shaders/ShaderRecords.h"

#include <algorithm>

namespace tevra {

uint32_t FixedFunctionTexCount(std::span<const D3DVERTEXELEMENT9> elements)
{
    uint32_t count = 0;
    // Gaps count too: TEXCOORD0 and TEXCOORD2 alone give 3. TEXCOORD7 gives 7, not 8.
    for (const D3DVERTEXELEMENT9& element : elements)
        if (element.Usage == D3DDECLUSAGE_TEXCOORD) count = std::max(count, std::min(element.UsageIndex + 1u, 7u));
    return count;
}

FixedFunctionKeys ComputeFixedFunctionKeys(std::span<const D3DVERTEXELEMENT9> elements, bool textureAtSampler0,
                                           uint32_t alphaTestEnable, uint32_t alphaFunction)
{
    FixedFunctionKeys keys;
    for (const D3DVERTEXELEMENT9& element : elements) {
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITION:
            keys.vertexKey |= FixedVertexPosition;
            break;
        case D3DDECLUSAGE_POSITIONT:
            keys.vertexKey |= FixedVertexPositionT;
            break;
        case D3DDECLUSAGE_BLENDWEIGHT:
            keys.vertexKey |= FixedVertexBlendWeights;
            break;
        case D3DDECLUSAGE_BLENDINDICES:
            keys.vertexKey |= FixedVertexBlendIndices;
            break;
        case D3DDECLUSAGE_NORMAL:
            keys.vertexKey |= FixedVertexNormal;
            break;
        case D3DDECLUSAGE_PSIZE:
            keys.vertexKey |= FixedVertexPointSize;
            break;
        case D3DDECLUSAGE_COLOR:
            if (element.UsageIndex == 0) {
                keys.vertexKey |= FixedVertexDiffuse;
                keys.pixelKey |= FixedPixelDiffuse;
            } else if (element.UsageIndex == 1) {
                keys.vertexKey |= FixedVertexSpecular;
                keys.pixelKey |= FixedPixelSpecular;
            }
            break;
        default:
            break;
        }
    }
    // With no texture at sampler 0 both counts stay 0, so texture coordinates in the declaration
    // do not change the permutation.
    if (textureAtSampler0) {
        uint32_t texCount = FixedFunctionTexCount(elements);
        keys.vertexKey |= texCount << FixedVertexTexCountShift;
        keys.pixelKey |= texCount << FixedPixelTexCountShift;
    }
    // D3DCMPFUNC starts at 1, so D3DCMP_GREATEREQUAL (7) is stored as 6. D3DCMP_ALWAYS (8) becomes
    // 7, the same value as FixedPixelAlphaTestOff, so a test that passes everything shares the
    // permutation without a test.
    uint32_t alphaTest = alphaTestEnable ? (alphaFunction - 1) & 7 : FixedPixelAlphaTestOff;
    keys.pixelKey |= alphaTest << FixedPixelAlphaTestShift;
    return keys;
}

uint32_t FixedFunctionOutputSignature(uint32_t vertexKey, ShaderDeclaration (&out)[32])
{
    uint32_t count = 0;
    auto add = [&](int32_t kind, int32_t usage, uint32_t index) {
        // The second field holds the index in its low 16 bits, the swizzle from bit 16 and a mask
        // of all four components from bit 24.
        out[count++] = ShaderDeclaration{kind, index | IdentitySwizzle << 16 | 0xFu << 24, UINT32_MAX, usage, 0};
    };
    add(ShaderKindOutput, ShaderUsagePositionT, 0);
    // Added even when the key lacks FixedVertexDiffuse, unlike the specular colour. A key with
    // specular and two texture sets gives five records: position, colour 0, colour 1, set 0, set
    // 1.
    add(ShaderKindOutput, ShaderUsageColor, 0);
    if (vertexKey & FixedVertexSpecular) add(ShaderKindOutput, ShaderUsageColor, 1);
    for (uint32_t set = 0; set < FixedVertexTexCount(vertexKey); ++set)
        add(ShaderKindOutTexCoord, ShaderUsageNone, set);
    if (vertexKey & FixedVertexNormal) add(ShaderKindOutput, D3DDECLUSAGE_NORMAL, 0);
    return count;
}

}  // namespace tevra
