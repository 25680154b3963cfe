#include "Rendering/D3D/Shader/ShaderManager.h"

#include "Rendering/D3D/Shader/OwnResource.h"
#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"
#include "Rendering/D3D/Shader/ShaderIncludeManager.h"
#include "Rendering/D3D/Shader/ShaderPermutationTable.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace tevra {

namespace {

constexpr uint32_t MaxShaderMacros = 32;
// The source location that a failed compilation names in its debugger lines.
constexpr const char* ManagerSourceName = "Ostwin/Rendering/D3D/Shader/ShaderManager";

bool FindResourceBytes(uint64_t id, ShaderBytecode& bytes)
{
    const std::span<const std::byte> found = FindOwnResource(id, RT_RCDATA);
    if (found.empty()) return false;
    bytes = {found.data(), found.size()};
    return true;
}

const char* Profile(uint32_t stage)
{
    switch (stage) {
    case ShaderStageVertex:
        return "vs_4_0";
    case ShaderStagePixel:
        return "ps_4_0";
    case ShaderStageCompute:
        return "cs_5_0";
    default:
        return nullptr;
    }
}

void PrintLocated(int line, const char* text)
{
    char located[4096];
    snprintf(located, sizeof(located), "%s(%d): %s", ManagerSourceName, line, text);
    OutputDebugStringA(located);
}

// The compiler's text need not end in a zero: it goes out in pieces that do.
void PrintText(const char* text, size_t size)
{
    char piece[1024];
    while (size > 0) {
        const size_t length = size < sizeof(piece) - 1 ? size : sizeof(piece) - 1;
        memcpy(piece, text, length);
        piece[length] = 0;
        OutputDebugStringA(piece);
        text += length;
        size -= length;
    }
}

}  // namespace

ShaderManager::ShaderManager(ID3D11Device* device) : device(device)
{
    const ShaderDescriptorTable& table = ShaderPermutationTable();
    for (uint32_t slot = 0; slot < ShaderSlotCount; ++slot) {
        const ShaderDescriptor* descriptor = table[slot];
        if (!descriptor || descriptor->stage == ShaderStageNone) continue;
        const uint32_t count = 1u << ShaderPermutationBits(*descriptor);
        permutationCounts[slot] = count;
        shaders[slot].resize(count);
    }
}

ShaderManager::~ShaderManager() = default;

Shader* ShaderManager::GetShader(uint32_t kind, uint32_t stage, uint32_t permutation)
{
    if (kind >= ShaderKindCount || stage >= ShaderStageCount) return nullptr;
    const uint32_t slot = ShaderSlot(kind, stage);
    std::vector<std::unique_ptr<Shader>>& slotShaders = shaders[slot];
    if (permutation >= slotShaders.size()) return nullptr;
    std::unique_ptr<Shader>& entry = slotShaders[permutation];
    if (entry) return entry.get();
    const ShaderDescriptor* descriptor = ShaderPermutationTable()[slot];
    if (!descriptor || descriptor->stage == ShaderStageNone) return nullptr;
    const HRESULT result = descriptor->origin == ShaderOriginPrecompiled
                               ? LoadPrecompiledShader(*descriptor, permutation, entry)
                               : LoadShaderFromSource(*descriptor, permutation, entry);
    if (FAILED(result)) entry.reset();
    return entry.get();
}

HRESULT ShaderManager::LoadPrecompiledShader(const ShaderDescriptor& descriptor, uint32_t permutation,
                                             std::unique_ptr<Shader>& out)
{
    if (!descriptor.permutations || permutation >= descriptor.permutationTableLength) return E_FAIL;
    ShaderBytecode bytes{};
    if (!FindResourceBytes(descriptor.permutations[permutation].resourceId, bytes)) return E_FAIL;
    return CreateShader(device.Get(), bytes, descriptor.stage, out) ? S_OK : E_FAIL;
}

HRESULT ShaderManager::LoadShaderFromSource(const ShaderDescriptor& descriptor, uint32_t permutation,
                                            std::unique_ptr<Shader>& out)
{
    ShaderBytecode source{};
    if (!FindResourceBytes(descriptor.sourceResourceId, source)) return E_FAIL;
    if (descriptor.macroCount > MaxShaderMacros) return E_FAIL;

    char values[MaxShaderMacros][12];
    D3D_SHADER_MACRO defines[MaxShaderMacros + 1] = {};
    for (uint32_t i = 0; i < descriptor.macroCount; ++i) {
        const uint32_t value = ShaderMacroValue(descriptor, i, permutation);
        if (value > descriptor.macros[i].maxValue) return E_FAIL;
        snprintf(values[i], sizeof(values[i]), "%d", static_cast<int>(value));
        defines[i] = {descriptor.macros[i].name, values[i]};
    }

    ShaderIncludeManager includes;
    Microsoft::WRL::ComPtr<ID3DBlob> blob;
    const HRESULT result =
        CompileShaderPermutation(source.data, source.size, descriptor.entryPoint, descriptor.stage,
                                 descriptor.entryPoint, defines, &includes, &blob, descriptor.compileFlags);
    compilerLoaded = IsShaderCompilerLoaded();
    if (FAILED(result)) return result;
    if (!blob || !CreateShader(device.Get(), {blob->GetBufferPointer(), blob->GetBufferSize()}, descriptor.stage, out))
        return E_FAIL;
    return result;
}

HRESULT CompileShaderPermutation(const void* source, size_t size, const char* sourceName, uint32_t stage,
                                 const char* entryPoint, const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                                 ID3DBlob** blob, uint32_t compileFlags)
{
    const ShaderCompilerFunctions* compiler = LoadShaderCompiler();
    const char* profile = Profile(stage);
    if (!compiler || !profile) return E_FAIL;
    Microsoft::WRL::ComPtr<ID3DBlob> errors;
    const HRESULT result = compiler->compile(source, size, sourceName, defines, include,
                                             entryPoint ? entryPoint : "main", profile, compileFlags, 0, blob, &errors);
    if (FAILED(result) && errors && errors->GetBufferSize() > 0) {
        PrintLocated(__LINE__, "----------\nError compiling shader permutation\n");
        // 32 defines of a name and a number each fit; a longer list is cut.
        char list[4096] = "Shader Defines: (";
        size_t used = strlen(list);
        for (const D3D_SHADER_MACRO* define = defines; define && define->Name && used < sizeof(list); ++define) {
            const int written = snprintf(list + used, sizeof(list) - used, ", %s:%s", define->Name,
                                         define->Definition ? define->Definition : "");
            if (written < 0) break;
            used += static_cast<size_t>(written);
        }
        if (used < sizeof(list)) snprintf(list + used, sizeof(list) - used, ")\n");
        PrintLocated(__LINE__, list);
        PrintText(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    }
    return result;
}

}  // namespace tevra
