// libFuzzer entry for the Direct3D 9 shader converter: any bytes either convert or are refused with a reason,
// never read past their end, and a refused shader leaves nothing behind.

#include "Rendering/D3D9/Shaders/ConvertShader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    tevra::ShaderPixelState state{1, 5, 1};
    for (bool split : {false, true}) {
        tevra::ShaderConvertOptions options;
        options.splitConstants = split;
        options.pixelState = &state;
        tevra::ConvertedShader out;
        std::string error;
        bool converted = tevra::ConvertShader(bytes, options, out, error);
        if (!converted && (error.empty() || !out.text.empty() || !out.outputs.empty())) std::abort();
        if (converted) {
            options.previousStage = &out.outputs;
            tevra::ConvertedShader linked;
            if (!tevra::ConvertShader(bytes, options, linked, error)) std::abort();
        }
    }
    return 0;
}
