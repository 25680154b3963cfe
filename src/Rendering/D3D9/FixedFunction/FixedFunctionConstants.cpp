#include "Rendering/D3D9/FixedFunction/FixedFunctionConstants.h"

namespace tevra {
namespace {

// Direct3D 9 keeps row-major matrices for row vectors; the shader reads column-major ones.
void Transpose(const D3DMATRIX& in, float (&out)[16])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) out[column * 4 + row] = in.m[row][column];
}

// Texture-stage slots of the stage store.
constexpr int StageAlphaOp = 3;
constexpr int StageAlphaArg1 = 4;
constexpr int StageAlphaArg2 = 5;

}  // namespace

void ColorToFloats(uint32_t color, float (&out)[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>(color >> 24) / 255.0f;
}

void FillFixedFunctionConstants(FixedFunctionConstants& constants, const D3D11_VIEWPORT& viewport,
                                const D3DMATRIX (&transforms)[512], const uint32_t (&stage0)[18],
                                uint32_t textureFactor, uint32_t alphaRef)
{
    constants.viewport[0] = viewport.Width;
    constants.viewport[1] = viewport.Height;
    constants.viewport[2] = viewport.TopLeftX;
    constants.viewport[3] = viewport.TopLeftY;
    Transpose(transforms[D3DTS_PROJECTION], constants.projection);
    Transpose(transforms[D3DTS_VIEW], constants.view);
    for (int world = 0; world < 4; ++world) Transpose(transforms[256 + world], constants.world[world]);
    // The one texture-stage operation that the fixed-function shaders know: the texture factor as the stage's alpha.
    if (stage0[StageAlphaOp] == D3DTOP_MODULATE && stage0[StageAlphaArg1] == D3DTA_TEXTURE &&
        stage0[StageAlphaArg2] == D3DTA_TFACTOR) {
        ColorToFloats(textureFactor, constants.textureFactor);
    } else {
        for (float& component : constants.textureFactor) component = 1.0f;
    }
    constants.alphaTestRef = static_cast<float>(alphaRef) / 255.0f;
    constants.unused[0] = constants.unused[1] = constants.unused[2] = 0.0f;
}

}  // namespace tevra
