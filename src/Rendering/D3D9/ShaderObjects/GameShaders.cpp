#include "Rendering/D3D9/ShaderObjects/GameShaders.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/FixedFunction/FixedFunctionKeys.h"

#include <iterator>
#include <vector>

namespace tevra {
namespace {

constexpr DWORD Instruction(D3DSHADER_INSTRUCTION_OPCODE_TYPE opcode, DWORD parameters)
{
    return static_cast<DWORD>(opcode) | parameters << D3DSI_INSTLENGTH_SHIFT;
}

constexpr DWORD Register(D3DSHADER_PARAM_REGISTER_TYPE type, DWORD number, DWORD maskOrSwizzle)
{
    DWORD bits = static_cast<DWORD>(type);
    return 0x80000000u | ((bits << D3DSP_REGTYPE_SHIFT) & D3DSP_REGTYPE_MASK) |
           ((bits << D3DSP_REGTYPE_SHIFT2) & D3DSP_REGTYPE_MASK2) | number | maskOrSwizzle;
}

constexpr DWORD Destination(D3DSHADER_PARAM_REGISTER_TYPE type, DWORD number)
{
    return Register(type, number, D3DSP_WRITEMASK_ALL);
}

constexpr DWORD Source(D3DSHADER_PARAM_REGISTER_TYPE type, DWORD number)
{
    return Register(type, number, D3DSP_NOSWIZZLE);
}

// The fixed-function pixel stage as pixel shaders of the device's own: the diffuse colour, times texture 0 at the
// first texture coordinate when a texture is set. Behind a game's vertex shader they are converted against that
// shader's outputs like any game pixel shader, so that each input sits in the register that the vertex shader
// writes it to: a runtime that links the stages by register, not by name, sees the same picture.
constexpr DWORD UntexturedPixelStage[] = {D3DPS_VERSION(2, 0),
                                          Instruction(D3DSIO_DCL, 2),
                                          0x80000000u,
                                          Destination(D3DSPR_INPUT, 0),  // dcl v0 (COLOR0)
                                          Instruction(D3DSIO_MOV, 2),
                                          Destination(D3DSPR_COLOROUT, 0),
                                          Source(D3DSPR_INPUT, 0),  // mov oC0, v0
                                          D3DPS_END()};
constexpr DWORD TexturedPixelStage[] = {D3DPS_VERSION(2, 0),
                                        Instruction(D3DSIO_DCL, 2),
                                        0x80000000u,
                                        Destination(D3DSPR_INPUT, 0),  // dcl v0 (COLOR0)
                                        Instruction(D3DSIO_DCL, 2),
                                        0x80000000u,
                                        Destination(D3DSPR_TEXTURE, 0),  // dcl t0 (TEXCOORD0)
                                        Instruction(D3DSIO_DCL, 2),
                                        0x80000000u | D3DSTT_2D,
                                        Destination(D3DSPR_SAMPLER, 0),  // dcl_2d s0
                                        Instruction(D3DSIO_TEX, 3),
                                        Destination(D3DSPR_TEMP, 0),
                                        Source(D3DSPR_TEXTURE, 0),
                                        Source(D3DSPR_SAMPLER, 0),  // texld r0, t0, s0
                                        Instruction(D3DSIO_MUL, 3),
                                        Destination(D3DSPR_TEMP, 0),
                                        Source(D3DSPR_TEMP, 0),
                                        Source(D3DSPR_INPUT, 0),  // mul r0, r0, v0
                                        Instruction(D3DSIO_MOV, 2),
                                        Destination(D3DSPR_COLOROUT, 0),
                                        Source(D3DSPR_TEMP, 0),  // mov oC0, r0
                                        D3DPS_END()};

// The device's fixed pixel stage for a texture at sampler 0 or none, made on first use; null when it cannot be made.
CloudDirect3DPixelShader9* FixedPixelStage(CloudDirect3DDevice9& device, bool textured)
{
    InternalRef<CloudDirect3DPixelShader9>& slot = device.fixedPixelStages[textured ? 1 : 0];
    if (!slot) {
        CloudDirect3DPixelShader9* made = nullptr;
        if (FAILED(CloudDirect3DPixelShader9::Create(&device, FixedPixelStageTokens(textured).data(), &made)))
            return nullptr;
        slot.Adopt(made);  // the device's own object: it does not keep the device alive
    }
    return slot.Get();
}

}  // namespace

std::span<const DWORD> FixedPixelStageTokens(bool textured)
{
    if (textured) return TexturedPixelStage;
    return UntexturedPixelStage;
}

bool ChooseGameShaders(CloudDirect3DDevice9& device, CloudDirect3DVertexDeclaration9& declaration, GameShaders& out)
{
    out = {};
    DeviceStateRecord& state = device.State();
    CloudDirect3DVertexShader9* vertexShader = state.vertexShader.Get();
    CloudDirect3DPixelShader9* pixelShader = state.pixelShader.Get();
    if (vertexShader && FAILED(vertexShader->GetVariant(declaration, &out.vertex))) return false;
    // A game's vertex shader without a pixel shader: the fixed pixel stage, matched to that shader's outputs.
    if (!pixelShader && vertexShader) pixelShader = FixedPixelStage(device, static_cast<bool>(state.textures[0]));
    if (!pixelShader) return !vertexShader;
    try {
        const std::vector<ShaderDeclaration>* outputs = nullptr;
        if (vertexShader) {
            outputs = &vertexShader->Outputs();
        } else {
            ShaderDeclaration records[32];
            uint32_t count = FixedFunctionOutputSignature(device.fixedFunctionVertexKey, records);
            // Sized once for the longest signature; later draws only overwrite it.
            if (device.fixedVertexOutputs.capacity() < std::size(records))
                device.fixedVertexOutputs.reserve(std::size(records));
            device.fixedVertexOutputs.assign(records, records + count);
            outputs = &device.fixedVertexOutputs;
        }
        // The fixed pixel stage tests alpha but has no fog.
        bool fixedStage = !state.pixelShader;
        ShaderStateValues values{state.alphaTestEnable, state.alphaFunc, fixedStage ? 0u : state.fogEnable};
        return SUCCEEDED(pixelShader->GetVariant(outputs, values, &out.pixel));
    } catch (...) {
        return false;
    }
}

}  // namespace tevra
