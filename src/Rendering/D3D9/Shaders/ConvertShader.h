#pragma once
// The converter's one entry point: Direct3D 9 shader tokens in, shader model 4 HLSL text and the shader's
// signatures out. Compile-or-fetch calls it; nothing here needs Windows.

#include "Rendering/D3D9/Shaders/ShaderRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tevra {

// The pixel state a pixel shader's text depends on: alpha test on, its comparison (1 never to 8 always, the
// Direct3D 11 numbering) and fog on.
struct ShaderPixelState {
    uint32_t alphaTestEnable = 0;
    uint32_t alphaFunc = 8;
    uint32_t fogEnable = 0;
};

struct ShaderConvertOptions {
    // The previous stage's output signature; when set, the inputs are matched against it.
    const std::vector<ShaderDeclaration>* previousStage = nullptr;
    const ShaderPixelState* pixelState = nullptr;
    // The vertex elements a vertex shader is drawn with (usage, usage index, component type).
    std::span<const ShaderDeclaration> vertexInputs;
    // Float constants through eight buffers of 32 registers, or one of 256.
    bool splitConstants = false;
};

struct ConvertedShader {
    std::string text;
    // The shader's own input signature (samplers blanked), filled only when no previous stage was given.
    std::vector<ShaderDeclaration> inputs;
    std::vector<ShaderDeclaration> outputs;
    bool indirectAddressing = false;
};

// Converts the shader in tokens (its byte size, never read past). False with a reason, and out empty, when the
// stream is malformed or uses what the converter cannot translate.
bool ConvertShader(std::span<const std::byte> tokens, const ShaderConvertOptions& options, ConvertedShader& out,
                   std::string& error);

}  // namespace tevra
