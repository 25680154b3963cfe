#pragma once
// The one walk over a game's shader token stream: it finds where each instruction starts and how many tokens it
// owns, with the format's own lengths, and where the stream ends. Creating a shader measures the stream with it and
// decoding steps through it, so the two can never disagree about a length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tevra {

struct ShaderTokenInstruction {
    uint32_t token;
    uint32_t first;  // index of the first parameter token
    uint32_t count;  // parameter tokens the instruction owns
};

struct WalkedShaderTokens {
    uint32_t version = 0;
    std::vector<uint32_t> tokens;                      // version token to end token, both included
    std::vector<ShaderTokenInstruction> instructions;  // comments left out

    uint32_t Major() const { return (version >> 8) & 0xFF; }
    uint32_t Minor() const { return version & 0xFF; }
    bool IsPixelShader() const { return (version >> 16) == 0xFFFF; }
    size_t ByteSize() const { return tokens.size() * sizeof(uint32_t); }
};

// Walks bytes from the version token up to the end token. False with a reason when the version is not one of
// vs_1_1, vs_2_0, vs_2_x, vs_3_0, ps_1_0 to ps_1_4, ps_2_0, ps_2_x or ps_3_0, when an instruction or comment runs past
// the bytes, when an instruction has no known length, or when the end token is missing. Bytes after it are ignored.
bool WalkShaderTokens(std::span<const std::byte> bytes, WalkedShaderTokens& out, std::string& error);

}  // namespace tevra
