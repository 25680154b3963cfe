/*
 * Turns HLSL text into bytecode through the compiler library, which is asked for on each call. The
 * entry point is always "main", and the caller's profile picks the shader stage.
 */
#include "Rendering/D3D9/ShaderCache/CompileShader.h"

#include "Common/Utility/Crc32cHash.h"
#include "Common/Utility/DebugPrint.h"
#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"

#include <cstdio>

namespace tevra {

HRESULT CompileShader(std::string_view text, const char* profile, Microsoft::WRL::ComPtr<ID3DBlob>& bytecode)
{
    bytecode.Reset();
    const ShaderCompilerFunctions* compiler = LoadShaderCompiler();
    if (!compiler) return E_FAIL;

    // The source name is the text's own hash, so that a compiler's report can be matched with the text.
    uint64_t textHash = Crc32cHashAppend(text.data(), text.size(), Crc32cHashSeed);
    // The longest name fits: 7 characters of prefix, up to 20 digits, 5 of suffix and the NUL make
    // 33.
    char name[40];
    std::snprintf(name, sizeof(name), "shader_%llu.hlsl", static_cast<unsigned long long>(textHash));
    DebugPrint("CompileShader(name=%s, key=%08x_%08x", name, static_cast<unsigned>(textHash >> 32),
               static_cast<unsigned>(textHash));

    Microsoft::WRL::ComPtr<ID3DBlob> messages;
    HRESULT result = compiler->compile(text.data(), text.size(), name, nullptr, nullptr, "main", profile,
                                       D3DCOMPILE_OPTIMIZATION_LEVEL3 | D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY, 0,
                                       &bytecode, &messages);
    // Keeps the promise of a null blob on failure, whatever the compiler wrote there.
    if (FAILED(result)) bytecode.Reset();
    return result;
}

}  // namespace tevra
