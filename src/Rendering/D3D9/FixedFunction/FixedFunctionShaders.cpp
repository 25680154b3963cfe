/*
 * Builds fixed-function shaders on demand and caches them in two arrays indexed by permutation
 * key. VertexShader and PixelShader take the same path: check the key, return a filled slot, or
 * else have Compile unpack the key into macros and create the shader from the resulting bytecode.
 * A slot is filled only on success, so a failed key is compiled again at the next request. Nothing
 * here locks, so calls on one object must not overlap.
 */
#include "Rendering/D3D9/FixedFunction/FixedFunctionShaders.h"

#include "D3D9FixedFunctionSource.h"
#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"

#include <cstdio>
#include <cstring>

namespace tevra {
namespace {

// One bit field of a permutation number. A maximum below what the width can hold makes Compile
// refuse the rest: the four-bit TEXCOUNT stops at 8, so 9 to 15 fail.
struct Macro {
    const char* name;
    uint32_t bits;
    uint32_t maximum;
};

// The fields of the permutation numbers, lowest bits first.
constexpr Macro VertexMacros[] = {{"TEVRA_VERTEX_DECL_POSITION", 1, 1},     {"TEVRA_VERTEX_DECL_POSITIONT", 1, 1},
                                  {"TEVRA_VERTEX_DECL_BLENDWEIGHTS", 2, 4}, {"TEVRA_VERTEX_DECL_BLENDINDICES", 1, 1},
                                  {"TEVRA_VERTEX_DECL_NORMAL", 1, 1},       {"TEVRA_VERTEX_DECL_PSIZE", 1, 1},
                                  {"TEVRA_VERTEX_DECL_DIFFUSE", 1, 1},      {"TEVRA_VERTEX_DECL_SPECULAR", 1, 1},
                                  {"TEVRA_VERTEX_DECL_TEXCOUNT", 4, 8}};
// The widths add up to 10 bits here and 13 in the vertex table, matching FixedPixelPermutations
// and FixedVertexPermutations. Resizing or reordering an entry moves the fields after it, so the
// key constants must change along with it.
constexpr Macro PixelMacros[] = {{"TEVRA_VERTEX_DECL_NORMAL", 1, 1},
                                 {"TEVRA_VERTEX_DECL_DIFFUSE", 1, 1},
                                 {"TEVRA_VERTEX_DECL_SPECULAR", 1, 1},
                                 {"TEVRA_VERTEX_DECL_TEXCOUNT", 4, 8},
                                 {"TEVRA_PIXEL_DECL_ALPHATESTING", 3, 7}};

// Peels the fields off from the lowest bit up. Pixel key 914 (2 + 16 + 896) yields NORMAL 0,
// DIFFUSE 1, SPECULAR 0, TEXCOUNT 2 and ALPHATESTING 7.
template <size_t N>
HRESULT Compile(const Macro (&macros)[N], uint32_t permutation, const char* entry, const char* target,
                Microsoft::WRL::ComPtr<ID3DBlob>& code)
{
    const ShaderCompilerFunctions* compiler = LoadShaderCompiler();
    if (!compiler) return E_FAIL;
    // The macro definitions point into these strings, so they must outlive the compile call.
    // Twelve characters hold any 32-bit decimal number and its terminator.
    char values[N][12];
    D3D_SHADER_MACRO defines[N + 1];
    uint32_t shift = 0;
    for (size_t i = 0; i < N; ++i) {
        uint32_t value = (permutation >> shift) & ((1u << macros[i].bits) - 1);
        if (value > macros[i].maximum) return E_FAIL;
        shift += macros[i].bits;
        std::snprintf(values[i], sizeof(values[i]), "%u", value);
        defines[i] = {macros[i].name, values[i]};
    }
    // The compiler reads macros until it meets a null entry, hence the extra element.
    defines[N] = {nullptr, nullptr};
    // Receives the compiler's messages and is dropped on return; callers see only the HRESULT.
    Microsoft::WRL::ComPtr<ID3DBlob> errors;
    return compiler->compile(D3D9FixedFunctionSource, std::strlen(D3D9FixedFunctionSource), entry, defines, nullptr,
                             entry, target, D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, code.ReleaseAndGetAddressOf(),
                             errors.GetAddressOf());
}

}  // namespace

const char* FixedFunctionShaderSource()
{
    return D3D9FixedFunctionSource;
}

// Allocates 8192 vertex and 1024 pixel slots, all empty; no shader is compiled yet.
FixedFunctionShaders::FixedFunctionShaders(ID3D11Device* device)
    : device(device), vertexShaders(std::make_unique<FixedFunctionVertexShader[]>(FixedVertexPermutations)),
      pixelShaders(std::make_unique<Microsoft::WRL::ComPtr<ID3D11PixelShader>[]>(FixedPixelPermutations))
{
}

// The result points into the cache array, which is never resized, so it stays valid as long as
// this object does.
const FixedFunctionVertexShader* FixedFunctionShaders::VertexShader(uint32_t key, HRESULT* result)
{
    *result = S_OK;
    if (key >= FixedVertexPermutations) {
        *result = E_FAIL;
        return nullptr;
    }
    FixedFunctionVertexShader& slot = vertexShaders[key];
    if (slot.shader) return &slot;
    Microsoft::WRL::ComPtr<ID3DBlob> code;
    *result = Compile(VertexMacros, key, "VSMain", "vs_4_0", code);
    if (FAILED(*result)) return nullptr;
    *result = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                         slot.shader.ReleaseAndGetAddressOf());
    // A success code without a shader counts as E_FAIL. The reset keeps the slot empty, since a
    // non-null shader marks it as finished.
    if (FAILED(*result) || !slot.shader) {
        slot.shader.Reset();
        if (SUCCEEDED(*result)) *result = E_FAIL;
        return nullptr;
    }
    // Stored only once the shader exists, so a returned slot has both.
    slot.bytecode = code;
    return &slot;
}

// The pointer is returned without an added reference: the cache keeps ownership, and a caller that
// holds it longer must add its own.
ID3D11PixelShader* FixedFunctionShaders::PixelShader(uint32_t key, HRESULT* result)
{
    *result = S_OK;
    if (key >= FixedPixelPermutations) {
        *result = E_FAIL;
        return nullptr;
    }
    Microsoft::WRL::ComPtr<ID3D11PixelShader>& slot = pixelShaders[key];
    if (slot) return slot.Get();
    Microsoft::WRL::ComPtr<ID3DBlob> code;
    *result = Compile(PixelMacros, key, "PSMain", "ps_4_0", code);
    if (FAILED(*result)) return nullptr;
    *result = device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                        slot.ReleaseAndGetAddressOf());
    if (FAILED(*result) || !slot) {
        slot.Reset();
        if (SUCCEEDED(*result)) *result = E_FAIL;
        return nullptr;
    }
    return slot.Get();
}

}  // namespace tevra
