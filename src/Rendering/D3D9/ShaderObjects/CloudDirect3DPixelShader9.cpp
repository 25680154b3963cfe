/*
 * Finds or makes the Direct3D 11 pixel shader that fits the given vertex outputs and state. The
 * object's own variants map is asked first, under the device lock; on a miss the bytecode comes
 * from CompileOrFetchShader and the new shader joins the map.
 */
#include "Rendering/D3D9/ShaderObjects/CloudDirect3DPixelShader9.h"

#include "Common/Utility/Crc32cHash.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/ShaderCache/CompileOrFetchShader.h"
#include "Rendering/D3D9/ShaderObjects/ConvertForCache.h"

namespace tevra {

HRESULT CloudDirect3DPixelShader9::GetVariant(const std::vector<ShaderDeclaration>* vertexOutputs,
                                              const ShaderStateValues& state, ID3D11PixelShader** out)
{
    DeviceLockGuard guard(Lock());
    *out = nullptr;
    uint64_t key = 0;
    if (vertexOutputs) {
        // Packed into 6 bytes without padding, so that only the values themselves are hashed.
        const uint16_t values[3] = {static_cast<uint16_t>(state.alphaTestEnable),
                                    static_cast<uint16_t>(state.alphaComparison),
                                    static_cast<uint16_t>(state.fogEnable)};
        key = Crc32cHashAppend(values, sizeof(values), Crc32cHashSeed);
        // The first hash goes in as the seed of the second, so the key covers state and outputs
        // together.
        key = Crc32cHashAppend(vertexOutputs->data(), vertexOutputs->size() * sizeof(ShaderDeclaration), key);
    }
    auto found = variants.find(key);
    if (found != variants.end()) {
        *out = found->second.Get();
        // The pointer is lent without an AddRef; the map's reference keeps the shader alive.
        return S_OK;
    }
    try {
        ShaderCompileRequest request;
        request.tokens = function.Tokens();
        request.profile = "ps_4_0";
        request.inputs = vertexOutputs;
        request.hashInputs = true;
        request.state = &state;
        ShaderCacheEntry entry;
        HRESULT result = CompileOrFetchShader(request, ConvertForCache, entry);
        if (FAILED(result)) return result;
        if (!entry.bytecode) return E_FAIL;
        Microsoft::WRL::ComPtr<ID3D11PixelShader> shader;
        result = Device()->D3D11Device()->CreatePixelShader(entry.bytecode->GetBufferPointer(),
                                                            entry.bytecode->GetBufferSize(), nullptr, &shader);
        if (FAILED(result)) return result;
        if (!shader) return E_FAIL;
        *out = shader.Get();
        // If this throws, the local reference frees the shader, which is why the handler sets the
        // result to null again.
        variants.emplace(key, std::move(shader));
        hasIndirectAddressing = entry.hasIndirectAddressing ? 1 : 0;
        return S_OK;
    } catch (...) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

}  // namespace tevra
