/*
 * Resets a device state record to the Direct3D 9 defaults, expressed partly as Direct3D 11
 * descriptions and partly as raw Direct3D 9 values. The record is first replaced by a new one,
 * which drops what the old one held, and then the fields whose default differs from a new record's
 * are filled in group by group. Dirty flags are raised along the way because the contents behind
 * them have been replaced. The slot and filter indices used here must agree with the texture-stage
 * and sampler stores.
 */
#include "Rendering/D3D9/States/DeviceStateUtilities.h"

#include <cfloat>
#include <cstring>
#include <utility>

namespace tevra {

namespace {

// Float-valued render states are kept as the DWORD bit pattern that Direct3D 9 passes them in:
// 1.0f is stored as 0x3F800000, not as 1.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

}  // namespace

void SetDefaultDeviceState(DeviceStateRecord& state)
{
    {
        // After the swap the old contents sit in fresh and are destroyed at the end of this inner
        // scope, before the defaults are written.
        DeviceStateRecord fresh;
        std::swap(state, fresh);
    }
    // The descriptions are hashed byte for byte, padding included, so they are zeroed as a whole first.
    std::memset(&state.blend, 0, sizeof(state.blend));
    // Blending itself stays off, since the zeroed BlendEnable is not touched; the factors are set
    // so that each target's description holds valid enum values, for which zero would not do.
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : state.blend.RenderTarget) {
        target.SrcBlend = D3D11_BLEND_ONE;
        target.DestBlend = D3D11_BLEND_ZERO;
        target.BlendOp = D3D11_BLEND_OP_ADD;
        target.SrcBlendAlpha = D3D11_BLEND_ONE;
        target.DestBlendAlpha = D3D11_BLEND_ZERO;
        target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    }
    for (float& factor : state.blendFactor) factor = 1.0f;
    state.blendDirty = true;

    state.alphaFunc = D3DCMP_ALWAYS;
    state.shaderGlobalsDirty = true;

    std::memset(&state.depthStencil, 0, sizeof(state.depthStencil));
    state.depthStencil.DepthEnable = TRUE;
    state.depthStencil.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    state.depthStencil.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    state.depthStencil.StencilReadMask = 0xFF;
    state.depthStencil.StencilWriteMask = 0xFF;
    // Both faces keep the stencil value whatever the outcome of the tests, and the stencil
    // comparison passes.
    D3D11_DEPTH_STENCILOP_DESC keep = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                       D3D11_COMPARISON_ALWAYS};
    state.depthStencil.FrontFace = keep;
    state.depthStencil.BackFace = keep;
    // Full 32-bit masks are held next to the description, whose own mask fields have just 8 bits.
    state.stencilReadMask = 0xFFFFFFFF;
    state.stencilWriteMask = 0xFFFFFFFF;
    state.depthStencilDirty = true;

    std::memset(&state.rasterizer, 0, sizeof(state.rasterizer));
    state.rasterizer.FillMode = D3D11_FILL_SOLID;
    // FrontCounterClockwise stays FALSE from the zeroing, so clockwise triangles face front and
    // counter-clockwise ones are culled, which matches the default D3DCULL_CCW.
    state.rasterizer.CullMode = D3D11_CULL_BACK;
    state.rasterizer.DepthClipEnable = TRUE;
    state.rasterizer.MultisampleEnable = TRUE;
    state.lastPixel = 1;
    state.rasterizerDirty = true;
    state.multisampleMask = 0xFFFFFFFF;

    state.clipping = 1;
    state.scissorDirty = true;
    for (uint32_t& frequency : state.streamFrequencies) frequency = 1;
    state.targetsDirty = true;

    for (uint32_t stage = 0; stage < MaxTextureStages; ++stage) {
        // The indices are the slots that StageSlot assigns in the texture-stage store: 0 to 2 hold
        // the colour operation and its arguments, 3 to 5 the same for alpha. Changing the slot
        // order there requires changing it here.
        uint32_t* values = state.textureStages[stage];
        values[0] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        values[1] = D3DTA_TEXTURE;
        values[2] = D3DTA_CURRENT;
        values[3] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        values[4] = D3DTA_TEXTURE;
        values[5] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so stage 3 reads
        // set 3.
        values[10] = stage;
        values[14] = D3DTA_CURRENT;
        values[15] = D3DTA_CURRENT;
        values[16] = D3DTA_CURRENT;
    }

    // MaxLOD starts open, or mip filters would do nothing until MAXMIPLEVEL is set.
    for (uint32_t sampler = 0; sampler < MaxSamplers; ++sampler) {
        D3D11_SAMPLER_DESC& description = state.samplers[sampler];
        std::memset(&description, 0, sizeof(description));
        description.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        description.AddressU = D3D11_TEXTURE_ADDRESS_WRAP;
        description.AddressV = D3D11_TEXTURE_ADDRESS_WRAP;
        description.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
        description.MaxAnisotropy = 1;
        description.ComparisonFunc = D3D11_COMPARISON_NEVER;
        description.MaxLOD = FLT_MAX;
        state.samplerDirty[sampler] = true;
        // The raw filters lie in the order mag, min, mip, as SetSamplerStateValue indexes them.
        state.samplerFilters[sampler][0] = D3DTEXF_POINT;
        state.samplerFilters[sampler][1] = D3DTEXF_POINT;
        state.samplerFilters[sampler][2] = D3DTEXF_NONE;
    }

    state.currentTexturePalette = 0xFFFF;
    state.textureFactor = 0xFFFFFFFF;

    // Every transform starts as the identity matrix.
    for (D3DMATRIX& matrix : state.transforms) {
        std::memset(&matrix, 0, sizeof(matrix));
        for (int i = 0; i < 4; ++i) matrix.m[i][i] = 1.0f;
    }

    state.pointSize = Bits(1.0f);
    state.pointSizeMin = Bits(1.0f);
    state.pointSizeMax = Bits(8192.0f);
    state.pointScaleA = Bits(1.0f);
    state.pointScaleB = Bits(0.0f);
    state.pointScaleC = Bits(0.0f);
    state.fogTableMode = D3DFOG_NONE;
    state.fogStart = Bits(0.0f);
    state.fogEnd = Bits(1.0f);
    state.fogDensity = Bits(1.0f);
    state.fogVertexMode = D3DFOG_NONE;
    state.tweenFactor = Bits(0.0f);
    state.minTessellationLevel = Bits(1.0f);
    state.maxTessellationLevel = Bits(1.0f);
    state.adaptiveTessX = Bits(0.0f);
    state.adaptiveTessY = Bits(0.0f);
    state.adaptiveTessZ = Bits(1.0f);
    state.adaptiveTessW = Bits(0.0f);
    state.positionDegree = D3DDEGREE_CUBIC;
    state.normalDegree = D3DDEGREE_LINEAR;
    state.colorVertex = 1;

    state.shadeMode = D3DSHADE_GOURAUD;
    state.diffuseMaterialSource = D3DMCS_COLOR1;
    state.specularMaterialSource = D3DMCS_COLOR2;
    state.ambientMaterialSource = D3DMCS_MATERIAL;
    state.emissiveMaterialSource = D3DMCS_MATERIAL;
    state.lighting = 1;
    state.localViewer = 1;
}

}  // namespace tevra
