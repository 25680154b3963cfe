#include "Rendering/D3D9/ShaderObjects/GameShaders.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/FixedFunction/FixedFunctionKeys.h"

#include <vector>

namespace tevra {

bool ChooseGameShaders(CloudDirect3DDevice9& device, CloudDirect3DVertexDeclaration9& declaration, GameShaders& out)
{
    out = {};
    DeviceStateRecord& state = device.State();
    CloudDirect3DVertexShader9* vertexShader = state.vertexShader.Get();
    CloudDirect3DPixelShader9* pixelShader = state.pixelShader.Get();
    if (vertexShader && FAILED(vertexShader->GetVariant(declaration, &out.vertex))) return false;
    if (!pixelShader) return true;
    try {
        std::vector<ShaderDeclaration> fixedOutputs;
        const std::vector<ShaderDeclaration>* outputs = nullptr;
        if (vertexShader) {
            outputs = &vertexShader->Outputs();
        } else {
            ShaderDeclaration records[32];
            uint32_t count = FixedFunctionOutputSignature(device.fixedFunctionVertexKey, records);
            fixedOutputs.assign(records, records + count);
            outputs = &fixedOutputs;
        }
        ShaderStateValues values{state.alphaTestEnable, state.alphaFunc, state.fogEnable};
        return SUCCEEDED(pixelShader->GetVariant(outputs, values, &out.pixel));
    } catch (...) {
        return false;
    }
}

}  // namespace tevra
