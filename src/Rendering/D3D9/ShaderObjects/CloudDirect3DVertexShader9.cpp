/*
 * Builds, for one emulated vertex shader, a Direct3D 11 vertex shader for each vertex declaration
 * it meets. GetVariant hashes the declaration's elements and answers from the map when it can.
 * Otherwise it turns the elements into declaration records, has the tokens converted and compiled
 * or fetched, reflects the bytecode for its input parameters and creates the shader. The result
 * enters the map only after each of these steps has succeeded, so a failed attempt is tried again
 * on the next call. The first success also fixes the shader's input and output descriptions.
 */
#include "Rendering/D3D9/ShaderObjects/CloudDirect3DVertexShader9.h"

#include "Common/Utility/Crc32cHash.h"
#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"
#include "Rendering/D3D9/Declarations/CloudDirect3DVertexDeclaration9.h"
#include "Rendering/D3D9/Declarations/VertexElements.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/ShaderCache/CompileOrFetchShader.h"
#include "Rendering/D3D9/ShaderObjects/ConvertForCache.h"

#include <d3d11shader.h>

#include <cstring>

namespace tevra {

namespace {

// IID_ID3D11ShaderReflection as the loaded compiler library knows it; the import libraries do not carry it.
constexpr GUID ShaderReflectionId = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};

// The component type that a conversion declares for an element type; 0 for a type that gives no record.
constexpr uint32_t ComponentType(BYTE type)
{
    // Normalized, half-float and colour types reach the shader as floats, so the default covers
    // them; only plain integer types need an integer component. The range test also gives 0 for
    // values above D3DDECLTYPE_UNUSED.
    switch (type) {
    case D3DDECLTYPE_UBYTE4:
        return ShaderComponentUInt;
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
        return ShaderComponentSInt;
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_UNUSED:
        return 0;
    default:
        return type < D3DDECLTYPE_UNUSED ? ShaderComponentFloat : 0;
    }
}

// The usage that a converted input's semantic names; false for a system value or an unknown name.
bool UsageOfSemantic(const char* name, BYTE& usage)
{
    if (!name) return false;
    // The table is indexed by usage number, so the position of the matching name is itself the
    // usage.
    for (size_t i = 0; i < sizeof(DeclUsageSemantics) / sizeof(DeclUsageSemantics[0]); ++i)
        if (std::strcmp(name, DeclUsageSemantics[i]) == 0) {
            usage = static_cast<BYTE>(i);
            return true;
        }
    return false;
}

// Reads what the draw path needs from the bytecode: the input parameters and the input signature.
HRESULT Reflect(ID3DBlob* bytecode, VertexShaderVariant& variant)
{
    const ShaderCompilerFunctions* compiler = LoadShaderCompiler();
    if (!compiler) return E_FAIL;
    Microsoft::WRL::ComPtr<ID3D11ShaderReflection> reflection;
    HRESULT result = compiler->reflect(bytecode->GetBufferPointer(), bytecode->GetBufferSize(), ShaderReflectionId,
                                       reinterpret_cast<void**>(reflection.GetAddressOf()));
    if (FAILED(result)) return result;
    D3D11_SHADER_DESC description{};
    result = reflection->GetDesc(&description);
    if (FAILED(result)) return result;
    // Both vectors get their final size before any pointer is taken. Moving the variant into the
    // map later hands over the vectors' storage, so the SemanticName pointers stay valid; a copied
    // variant would still point at the strings of its source.
    variant.parameters.resize(description.InputParameters);
    variant.semanticNames.resize(description.InputParameters);
    for (UINT i = 0; i < description.InputParameters; ++i) {
        D3D11_SIGNATURE_PARAMETER_DESC& parameter = variant.parameters[i];
        result = reflection->GetInputParameterDesc(i, &parameter);
        if (FAILED(result)) return result;
        variant.semanticNames[i] = parameter.SemanticName ? parameter.SemanticName : "";
        BYTE usage = 0;
        // Parameters without a Direct3D 9 usage stay in parameters but give no entry in inputs, so
        // the two lists need not line up by index. An index above 255 would not fit the BYTE.
        if (UsageOfSemantic(parameter.SemanticName, usage) && parameter.SemanticIndex <= 0xFF)
            variant.inputs.push_back(VertexShaderInput{usage, static_cast<BYTE>(parameter.SemanticIndex)});
    }
    // The names pointed into the reflection object; point them at the copies before it goes.
    for (UINT i = 0; i < description.InputParameters; ++i)
        variant.parameters[i].SemanticName = variant.semanticNames[i].c_str();
    return compiler->getInputSignatureBlob(bytecode->GetBufferPointer(), bytecode->GetBufferSize(),
                                           &variant.inputSignature);
}

}  // namespace

uint32_t VertexDeclarationRecords(std::span<const D3DVERTEXELEMENT9> elements, ShaderDeclaration (&out)[32])
{
    uint32_t count = 0;
    for (const D3DVERTEXELEMENT9& element : elements) {
        // The output array holds 32 records; further elements are dropped instead of written past
        // its end.
        if (count == 32) break;
        uint32_t component = ComponentType(element.Type);
        if (component == 0) continue;
        ShaderDeclaration& record = out[count++];
        record.kind = 0;
        // Bits 0 to 7 hold the usage index, 16 to 23 the swizzle and 24 to 27 the mask. 0xE4
        // selects x, y, z, w in order and 0xF covers all four, so usage index 1 gives 0x0FE40001.
        record.packed = uint32_t{element.UsageIndex} | (0xE4u << 16) | (0xFu << 24);
        record.registerNumber = 0xFFFFFFFF;
        record.usage = element.Usage <= D3DDECLUSAGE_SAMPLE ? element.Usage : 0;
        record.componentType = component;
    }
    return count;
}

HRESULT CloudDirect3DVertexShader9::GetVariant(CloudDirect3DVertexDeclaration9& declaration,
                                               const VertexShaderVariant** out)
{
    DeviceLockGuard guard(Lock());
    *out = nullptr;
    std::span<const D3DVERTEXELEMENT9> elements = declaration.ElementsWithEnd();
    // The hash covers whole elements, stream and offset included, so declarations that differ only
    // in layout get separate variants.
    uint64_t key = Crc32cHashAppend(elements.data(), elements.size_bytes(), Crc32cHashSeed);
    auto found = variants.find(key);
    // Map nodes do not move when others are added, so a pointer handed out earlier survives later
    // insertions.
    if (found != variants.end()) {
        *out = &found->second;
        return S_OK;
    }
    try {
        ShaderDeclaration records[32];
        uint32_t recordCount = VertexDeclarationRecords(declaration.Elements(), records);
        ShaderCompileRequest request;
        request.tokens = function.Tokens();
        request.profile = "vs_4_0";
        request.inputs = &inputs;
        request.hashInputs = false;
        request.declarations = std::span<const ShaderDeclaration>(records, recordCount);
        ShaderCacheEntry entry;
        HRESULT result = CompileOrFetchShader(request, ConvertForCache, entry);
        if (FAILED(result)) return result;
        if (!entry.bytecode) return E_FAIL;

        VertexShaderVariant variant;
        result = Reflect(entry.bytecode.Get(), variant);
        if (FAILED(result)) return result;
        // Creation needs the same bytecode that was reflected, so that parameters and signature
        // describe this very shader.
        result = Device()->D3D11Device()->CreateVertexShader(entry.bytecode->GetBufferPointer(),
                                                             entry.bytecode->GetBufferSize(), nullptr, &variant.shader);
        if (FAILED(result)) return result;
        if (!variant.shader) return E_FAIL;

        // The first variant fixes the descriptions; later ones are matched against them.
        auto inserted = variants.emplace(key, std::move(variant)).first;
        // The test must come before the moves, which empty the entry's lists; the
        // indirect-addressing value read below is not affected by them.
        if (inputs.empty() && outputs.empty()) {
            inputs = std::move(entry.inputs);
            outputs = std::move(entry.outputs);
        }
        hasIndirectAddressing = entry.hasIndirectAddressing ? 1 : 0;
        *out = &inserted->second;
        return S_OK;
    } catch (...) {
        // Allocation failures end here as a result code, with out still null, so no exception
        // reaches the caller.
        return E_OUTOFMEMORY;
    }
}

}  // namespace tevra
