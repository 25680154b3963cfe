/*
 * Supplies the device code's own blit and colour-fill shaders, compiled from embedded HLSL when
 * first asked for. Each public method names a slot, a source and an entry point, and MakeShader
 * fills the slot through Compile or returns what it already holds. A null result means that the
 * shader could not be had.
 */
#include "Rendering/D3D9/Device/BuiltInShaders.h"

#include "D3D9BlitSource.h"
#include "D3D9ColorFillSource.h"
#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"

#include <cstring>
#include <type_traits>

namespace tevra {

namespace {

// Answers null both when the compiler library can't be loaded and when the source doesn't compile;
// the error text is dropped.
Microsoft::WRL::ComPtr<ID3DBlob> Compile(const char* source, const char* name, const char* entry, const char* target,
                                         const D3D_SHADER_MACRO* macros)
{
    const ShaderCompilerFunctions* compiler = LoadShaderCompiler();
    if (!compiler) return nullptr;
    Microsoft::WRL::ComPtr<ID3DBlob> code;
    Microsoft::WRL::ComPtr<ID3DBlob> errors;
    HRESULT result = compiler->compile(source, std::strlen(source), name, macros, nullptr, entry, target,
                                       D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, code.GetAddressOf(), errors.GetAddressOf());
    if (FAILED(result)) return nullptr;
    return code;
}

const D3D_SHADER_MACRO* BlitMacros(uint32_t permutation)
{
    // The compiler reads macros up to the pair of nulls. The arrays are static because their
    // address outlives this call.
    static const D3D_SHADER_MACRO fullSource[] = {{"MAX_UV", "0"}, {nullptr, nullptr}};
    static const D3D_SHADER_MACRO sourceRectangle[] = {{"MAX_UV", "1"}, {nullptr, nullptr}};
    return permutation ? sourceRectangle : fullSource;
}

// A failure leaves the slot empty, so the next call compiles and creates again. The shader type
// selects the target profile and the device call.
template <typename Shader>
Shader* MakeShader(ID3D11Device* device, Microsoft::WRL::ComPtr<Shader>& slot, const char* source, const char* name,
                   const char* entry, const D3D_SHADER_MACRO* macros)
{
    if (slot) return slot.Get();
    constexpr bool vertex = std::is_same_v<Shader, ID3D11VertexShader>;
    Microsoft::WRL::ComPtr<ID3DBlob> code = Compile(source, name, entry, vertex ? "vs_4_0" : "ps_4_0", macros);
    if (!code) return nullptr;
    if constexpr (vertex) {
        device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, slot.GetAddressOf());
    } else {
        device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, slot.GetAddressOf());
    }
    return slot.Get();
}

}  // namespace

// Both permutations share one vertex shader.
ID3D11VertexShader* BuiltInShaders::BlitVertexShader(uint32_t)
{
    return MakeShader(device, blitVertex[0], D3D9BlitSource, "D3D9Blit.hlsl", "VSMain", BlitMacros(0));
}

ID3D11PixelShader* BuiltInShaders::BlitPixelShader(uint32_t permutation)
{
    // Folds any non-zero permutation to 1, which keeps the index within the two slots: 3 uses slot
    // 1.
    uint32_t index = permutation ? 1 : 0;
    return MakeShader(device, blitPixel[index], D3D9BlitSource, "D3D9Blit.hlsl", "PSMain", BlitMacros(index));
}

ID3D11VertexShader* BuiltInShaders::ColorFillVertexShader()
{
    return MakeShader(device, colorFillVertex, D3D9ColorFillSource, "D3D9ColorFill.hlsl", "VSMain", nullptr);
}

ID3D11PixelShader* BuiltInShaders::ColorFillPixelShader()
{
    return MakeShader(device, colorFillPixel, D3D9ColorFillSource, "D3D9ColorFill.hlsl", "PSMain", nullptr);
}

}  // namespace tevra
