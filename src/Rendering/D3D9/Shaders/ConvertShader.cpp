/*
 * Runs decoding and then conversion on one token stream, and turns a failure of either into false
 * with an empty result.
 */
#include "Rendering/D3D9/Shaders/ConvertShader.h"

#include "Rendering/D3D9/Shaders/HLSL3ShaderConverter.h"

#include <exception>
#include <memory>

namespace tevra {

bool ConvertShader(std::span<const std::byte> tokens, const ShaderConvertOptions& options, ConvertedShader& out,
                   std::string& error)
{
    out = {};
    try {
        // A fresh converter for each call keeps one shader's decoded state out of the next.
        auto converter = std::make_unique<HLSL3ShaderConverter>();
        if (!converter->Decode(tokens, error) || !converter->Convert(options, out, error)) {
            out = {};
            return false;
        }
        return true;
    } catch (const std::exception&) {
        // Only allocation can throw here; the game keeps running without this shader.
        out = {};
        error = "out of memory while converting the shader";
        return false;
    }
}

}  // namespace tevra
