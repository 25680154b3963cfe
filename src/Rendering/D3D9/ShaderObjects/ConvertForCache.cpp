#include "Rendering/D3D9/ShaderObjects/ConvertForCache.h"

#include "Rendering/D3D9/Shaders/ConvertShader.h"

#include <string>

namespace tevra {

void ConvertForCache(const ShaderConversionInput& input, ShaderConversionOutput& output)
{
    output = {};
    ShaderPixelState pixelState;
    ShaderConvertOptions options;
    options.previousStage = input.inputSignature;
    if (input.state) {
        // The key holds the low 16 bits of each value; the text is made from the same values.
        pixelState.alphaTestEnable = input.state->alphaTestEnable & 0xFFFF;
        pixelState.alphaFunc = input.state->alphaComparison & 0xFFFF;
        pixelState.fogEnable = input.state->fogEnable & 0xFFFF;
        options.pixelState = &pixelState;
    }
    options.vertexInputs = input.vertexInputs;
    options.splitConstants = input.splitConstants;
    ConvertedShader converted;
    std::string error;
    // A shader the converter cannot translate leaves empty text, which the compile then refuses.
    if (!ConvertShader(std::as_bytes(input.tokens), options, converted, error)) return;
    output.text = std::move(converted.text);
    output.inputs = std::move(converted.inputs);
    output.outputs = std::move(converted.outputs);
    output.hasIndirectAddressing = converted.indirectAddressing ? 1 : 0;
}

}  // namespace tevra
