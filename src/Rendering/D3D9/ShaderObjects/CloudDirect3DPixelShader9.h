#pragma once
// The emulated IDirect3DPixelShader9: the game's tokens and one Direct3D 11 pixel shader for each surrounding it is
// drawn in, since its inputs follow the vertex stage's outputs and alpha test and fog are compiled into it.

#include "Rendering/D3D9/ShaderCache/ShaderKey.h"
#include "Rendering/D3D9/ShaderObjects/CloudDirect3DShader9.h"
#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <vector>

namespace tevra {

class CloudDirect3DPixelShader9 final
    : public CloudDirect3DShader9<CloudDirect3DPixelShader9, IDirect3DPixelShader9, 0xFFFF> {
public:
    // The variant behind vertexOutputs (the vertex stage's outputs; null for none) with the pixel state, made on
    // first use and kept. The shader handed out is borrowed; on failure it is null and nothing is kept.
    HRESULT GetVariant(const std::vector<ShaderDeclaration>* vertexOutputs, const ShaderStateValues& state,
                       ID3D11PixelShader** out);

private:
    friend class CloudDirect3DShader9<CloudDirect3DPixelShader9, IDirect3DPixelShader9, 0xFFFF>;
    explicit CloudDirect3DPixelShader9(CloudDirect3DDevice9* device) : CloudDirect3DShader9(device) {}

    std::map<uint64_t, Microsoft::WRL::ComPtr<ID3D11PixelShader>> variants;
};

}  // namespace tevra
