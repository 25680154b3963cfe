#pragma once
// The emulated IDirect3DVertexShader9: the game's tokens and one Direct3D 11 vertex shader for each vertex
// declaration it is drawn with, since the converted inputs follow the declaration.

#include "Rendering/D3D9/ShaderObjects/CloudDirect3DShader9.h"
#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"

#include <d3d11.h>
#include <d3d11shader.h>
#include <d3d9.h>
#include <d3dcommon.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tevra {

class CloudDirect3DVertexDeclaration9;

// An input that a variant reads, by its Direct3D 9 usage and usage index.
struct VertexShaderInput {
    BYTE usage;
    BYTE usageIndex;
};

struct VertexShaderVariant {
    Microsoft::WRL::ComPtr<ID3D11VertexShader> shader;
    // The compiled shader's input parameters; their names are copied out of the reflection, which is released.
    std::vector<D3D11_SIGNATURE_PARAMETER_DESC> parameters;
    std::vector<std::string> semanticNames;
    // The parameters that name a Direct3D 9 usage, in signature order.
    std::vector<VertexShaderInput> inputs;
    Microsoft::WRL::ComPtr<ID3DBlob> inputSignature;
};

class CloudDirect3DVertexShader9 final
    : public CloudDirect3DShader9<CloudDirect3DVertexShader9, IDirect3DVertexShader9, 0xFFFE> {
public:
    // The variant for declaration, made on first use and kept; on failure out is null and nothing is kept.
    HRESULT GetVariant(CloudDirect3DVertexDeclaration9& declaration, const VertexShaderVariant** out);

    // What the shader writes, once a variant has been made (else empty): the pixel shader is matched against it.
    const std::vector<ShaderDeclaration>& Outputs() const { return outputs; }

private:
    friend class CloudDirect3DShader9<CloudDirect3DVertexShader9, IDirect3DVertexShader9, 0xFFFE>;
    explicit CloudDirect3DVertexShader9(CloudDirect3DDevice9* device) : CloudDirect3DShader9(device) {}

    std::map<uint64_t, VertexShaderVariant> variants;
    std::vector<ShaderDeclaration> inputs;
    std::vector<ShaderDeclaration> outputs;
};

// The declaration records that a vertex shader's conversion reads: one for each element with a component type, in
// element order. Answers the record count.
uint32_t VertexDeclarationRecords(std::span<const D3DVERTEXELEMENT9> elements, ShaderDeclaration (&out)[32]);

}  // namespace tevra
