#include "Rendering/D3D9/Declarations/VertexElements.h"

namespace tevra {
namespace {

// D3DFVF_TEXTUREFORMATn field values to declaration types.
constexpr BYTE TexCoordTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};

}  // namespace

uint32_t FVFToElements(uint32_t fvf, D3DVERTEXELEMENT9 (&out)[MaxDeclarationElements])
{
    uint32_t count = 0;
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE usageIndex) {
        out[count++] = D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
        offset = static_cast<WORD>(offset + DeclTypeSize(type));
    };

    uint32_t texSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texSets > 8) return 0;

    uint32_t position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
    case 0:
        break;
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        uint32_t betas = (position >> 1) - 2;
        bool lastBeta = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        uint32_t weights = lastBeta ? betas - 1 : betas;
        // Five weights are four floats and the fifth beta as a colour, which is how the type numbers line up.
        if (weights > 0) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        // The last beta holds the indices even when it is the only one.
        if (lastBeta) {
            BYTE type = (fvf & D3DFVF_LASTBETA_D3DCOLOR) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4;
            add(type, D3DDECLUSAGE_BLENDINDICES, 0);
        }
        break;
    }
    default:
        return 0;
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    // Specular is the second colour whether or not a diffuse colour comes before it.
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    for (uint32_t set = 0; set < texSets; ++set)
        add(TexCoordTypes[(fvf >> (16 + 2 * set)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set));
    out[count++] = DeclarationEnd;
    return count;
}

}  // namespace tevra
