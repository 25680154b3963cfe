#pragma once
// The emulated IDirect3DPixelShader9: the game's tokens and one Direct3D 11 pixel shader for each surrounding it is
// drawn in, since its inputs follow the vertex stage's outputs and alpha test and fog are compiled into it.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/ShaderCache/ShaderKey.h"
#include "Rendering/D3D9/ShaderObjects/ShaderFunction.h"
#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <vector>

namespace tevra {

class CloudDirect3DPixelShader9 final : public D3D9ComObject<CloudDirect3DPixelShader9, IDirect3DPixelShader9> {
public:
    // D3DERR_INVALIDCALL (out null) for a stream without a length (see ShaderFunction).
    static HRESULT Create(CloudDirect3DDevice9* device, const DWORD* tokens, CloudDirect3DPixelShader9** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE GetFunction(void* data, UINT* size) override;

    // The variant behind vertexOutputs (the vertex stage's outputs; null for none) with the pixel state, made on
    // first use and kept. The shader handed out is borrowed; on failure it is null and nothing is kept.
    HRESULT GetVariant(const std::vector<ShaderDeclaration>* vertexOutputs, const ShaderStateValues& state,
                       ID3D11PixelShader** out);

    // 0xFFFFFFFF until a variant has been made, then whether the float constants are addressed relatively.
    uint32_t HasIndirectAddressing() const { return hasIndirectAddressing; }

private:
    explicit CloudDirect3DPixelShader9(CloudDirect3DDevice9* device) : D3D9ComObject(device) {}

    ShaderFunction function;
    uint32_t hasIndirectAddressing = 0xFFFFFFFF;
    std::map<uint64_t, Microsoft::WRL::ComPtr<ID3D11PixelShader>> variants;
};

}  // namespace tevra
