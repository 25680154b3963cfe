/*
 * Splits a shader's bytes into 32-bit tokens and records where each instruction's parameters lie.
 * The version is checked first because it decides how lengths are found: shader model 1 looks them
 * up by opcode, later models read them from the instruction token. The loop then takes one token
 * and its parameters per pass until the end token or an error.
 */
#include "Rendering/D3D9/Shaders/ShaderTokenWalker.h"

#include "Common/Utility/ByteReader.h"
#include "Rendering/D3D9/Shaders/ShaderTokens.h"

namespace tevra {

namespace {

bool KnownVersion(uint32_t version)
{
    uint32_t tag = version >> 16, major = (version >> 8) & 0xFF, minor = version & 0xFF;
    if (tag == VertexShaderTag)
        return (major == 1 && minor == 1) || (major == 2 && minor <= 1) || (major == 3 && minor == 0);
    if (tag == PixelShaderTag)
        return (major == 1 && minor <= 4) || (major == 2 && minor <= 1) || (major == 3 && minor == 0);
    return false;
}

// Shader model 1 carries no length in the instruction token: the count comes from the opcode.
bool Sm1Length(uint32_t opcode, bool ps14, uint32_t& count)
{
    if (opcode == OpPhase) {
        count = 0;
        return true;
    }
    if (opcode > ShaderLastTableOpcode) return false;
    const ShaderOpcodeLength& length = ShaderOpcodeLengths.entries[opcode];
    // OpTex owns one token up to ps_1_3 (destination only) but two in ps_1_4, which adds a source.
    int src = ps14 ? length.srcPs14 : length.srcSm1;
    // Negative entries must be caught before the sum, which would otherwise turn into a huge
    // unsigned count.
    if (length.destSm1 < 0 || src < 0) return false;
    count = static_cast<uint32_t>(length.destSm1 + src);
    return true;
}

}  // namespace

bool WalkShaderTokens(std::span<const std::byte> bytes, WalkedShaderTokens& out, std::string& error)
{
    out = {};
    ByteReader reader(bytes);
    uint32_t version = 0;
    if (!reader.Read(version)) {
        error = "the shader has no version token";
        return false;
    }
    if (!KnownVersion(version)) {
        error = "unknown shader version " + std::to_string(version >> 16 == PixelShaderTag ? 1 : 0) + ":" +
                std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
        return false;
    }
    out.version = version;
    out.tokens.push_back(version);
    bool sm1 = out.Major() == 1;
    bool ps14 = out.IsPixelShader() && sm1 && out.Minor() == 4;
    for (;;) {
        uint32_t token = 0;
        if (!reader.Read(token)) {
            error = "the shader ends without an end token";
            return false;
        }
        out.tokens.push_back(token);
        // The end token is already stored here, so ByteSize covers it.
        if (token == EndToken) return true;
        uint32_t opcode = TokenOpcode(token), count = 0;
        if (opcode == OpComment) {
            count = TokenCommentLength(token);
        } else if (!sm1) {
            count = TokenLength(token);
        } else if (!Sm1Length(opcode, ps14, count)) {
            error = "opcode " + std::to_string(opcode) + " has no length in shader model 1";
            return false;
        }
        // Checking the whole count up front is why the reads below ignore their result.
        if (reader.Remaining() / sizeof(uint32_t) < count) {
            error = "an instruction of " + std::to_string(count) + " tokens runs past the end of the shader";
            return false;
        }
        // For a two-parameter mov right after the version, the token sits at index 1, first is 2
        // and the next instruction starts at 4.
        uint32_t first = static_cast<uint32_t>(out.tokens.size());
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t parameter = 0;
            reader.Read(parameter);
            out.tokens.push_back(parameter);
        }
        // Comment tokens stay in the token list, so indices still match stream positions.
        if (opcode != OpComment) out.instructions.push_back({token, first, count});
    }
}

}  // namespace tevra
