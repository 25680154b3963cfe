#pragma once
// Every Direct3D 11 shader made from a game's Direct3D 9 shader comes from here: the shader key over everything the
// result depends on, the cache (memory first when it keeps entries there, then the database), and only on a miss the
// conversion to HLSL, the compile and the store. The conversion comes in as a function, so that this step does not
// depend on the converter.

#include "Rendering/D3D9/ShaderCache/ShaderCacheEntry.h"
#include "Rendering/D3D9/ShaderCache/ShaderKey.h"

#include <windows.h>

#include <functional>
#include <span>
#include <string>

namespace tevra {

struct ShaderConversionInput {
    std::span<const uint32_t> tokens;  // version token through end token
    // Matched against the shader's inputs when given: the vertex side's outputs for a pixel shader, a vertex
    // shader's own inputs once its first variant has made them. Null: the conversion reports its own inputs.
    const std::vector<ShaderDeclaration>* inputSignature = nullptr;
    const ShaderStateValues* state = nullptr;         // pixel shaders
    std::span<const ShaderDeclaration> vertexInputs;  // vertex shaders: the declaration's records
    bool splitConstants = true;  // eight float-constant buffers of 32 registers, or one of 256 indexed by number
};

struct ShaderConversionOutput {
    std::string text;  // the HLSL; a failed conversion leaves text that fails to compile
    std::vector<ShaderDeclaration> inputs;
    std::vector<ShaderDeclaration> outputs;
    uint32_t hasIndirectAddressing = 0;
};

using ShaderConvertFunction = std::function<void(const ShaderConversionInput&, ShaderConversionOutput&)>;

struct ShaderCompileRequest {
    std::span<const uint32_t> tokens;
    const char* profile = nullptr;  // "vs_4_0" or "ps_4_0"
    // A pixel shader: the vertex side's outputs (hashed, only read). A vertex shader: its own inputs, empty until its
    // first variant; not hashed.
    const std::vector<ShaderDeclaration>* inputs = nullptr;
    bool hashInputs = false;
    const ShaderStateValues* state = nullptr;
    std::span<const ShaderDeclaration> declarations;
};

// On S_OK out holds the bytecode and the signatures as the cache keeps them; a vertex shader takes the two
// descriptions when it holds none yet. On failure out is empty and nothing is stored: E_FAIL without the compiler
// library, else the compiler's HRESULT.
HRESULT CompileOrFetchShader(const ShaderCompileRequest& request, const ShaderConvertFunction& convert,
                             ShaderCacheEntry& out);

}  // namespace tevra
