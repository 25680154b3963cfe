#pragma once
// The system's own Direct3D 11 shaders for one device, made on first request per kind, stage and permutation and kept
// until the manager goes. Used on the thread that owns the device; it has no lock.

#include "Rendering/D3D/Shader/Shader.h"
#include "Rendering/D3D/Shader/ShaderDescriptor.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <memory>
#include <vector>

namespace tevra {

class ShaderManager {
public:
    explicit ShaderManager(ID3D11Device* device);
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;
    ~ShaderManager();

    // The shader of a kind's stage and permutation, made now when it is not there yet. Null when the kind has no such
    // stage, the permutation lies outside the slot, or making it fails; a failure is tried again at the next request.
    Shader* GetShader(uint32_t kind, uint32_t stage, uint32_t permutation);

    // S_OK or E_FAIL.
    HRESULT LoadPrecompiledShader(const ShaderDescriptor& descriptor, uint32_t permutation,
                                  std::unique_ptr<Shader>& out);
    // S_OK, E_FAIL, or the compiler's failing result.
    HRESULT LoadShaderFromSource(const ShaderDescriptor& descriptor, uint32_t permutation,
                                 std::unique_ptr<Shader>& out);

    ID3D11Device* Device() const { return device.Get(); }

    Microsoft::WRL::ComPtr<ID3D11Device> device;
    // One array per descriptor slot with one entry per permutation; empty for a slot without a shader.
    std::array<std::vector<std::unique_ptr<Shader>>, ShaderSlotCount> shaders;
    std::array<uint32_t, ShaderSlotCount> permutationCounts{};
    bool compilerLoaded = false;
};

// Compiles one permutation with the system's compiler; E_FAIL when the compiler library cannot be loaded. A failure
// with error text writes the permutation's defines and the text to the debugger.
HRESULT CompileShaderPermutation(const void* source, size_t size, const char* sourceName, uint32_t stage,
                                 const char* entryPoint, const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                                 ID3DBlob** blob, uint32_t compileFlags);

}  // namespace tevra
