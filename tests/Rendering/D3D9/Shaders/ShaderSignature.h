#pragma once
// A compiled shader's input or output signature as its reflection gives it, semantic names in capitals, so that two
// stages can be checked to meet register by register.

#include <d3d11shader.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace tests {

struct SignatureParameter {
    std::string semantic;
    uint32_t index;
    uint32_t reg;
};

inline std::vector<SignatureParameter> Signature(ID3DBlob* code, bool outputs)
{
    std::vector<SignatureParameter> parameters;
    Microsoft::WRL::ComPtr<ID3D11ShaderReflection> reflection;
    if (!code || FAILED(D3DReflect(code->GetBufferPointer(), code->GetBufferSize(), IID_ID3D11ShaderReflection,
                                   reinterpret_cast<void**>(reflection.GetAddressOf()))))
        return parameters;
    D3D11_SHADER_DESC description{};
    reflection->GetDesc(&description);
    UINT count = outputs ? description.OutputParameters : description.InputParameters;
    for (UINT i = 0; i < count; ++i) {
        D3D11_SIGNATURE_PARAMETER_DESC parameter{};
        if (outputs)
            reflection->GetOutputParameterDesc(i, &parameter);
        else
            reflection->GetInputParameterDesc(i, &parameter);
        std::string semantic = parameter.SemanticName;
        for (char& c : semantic) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        parameters.push_back({semantic, parameter.SemanticIndex, parameter.Register});
    }
    return parameters;
}

}  // namespace tests
