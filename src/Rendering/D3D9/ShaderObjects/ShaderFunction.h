#pragma once
// The game's function tokens as a shader object keeps them: from the version token through the end token, measured
// with the format's own instruction lengths, so that a constant whose bits look like an end or a comment token
// cannot cut the copy short or carry it past the stream.

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace tevra {

class ShaderFunction {
public:
    // Copies the stream at tokens; false when it has no length that the format gives (an unknown version, an
    // opcode without a length or no end token within the bound below).
    bool Copy(const DWORD* tokens);

    std::span<const uint32_t> Tokens() const { return tokens; }
    UINT ByteSize() const { return static_cast<UINT>(tokens.size() * sizeof(uint32_t)); }
    // GetFunction: copies at most *size bytes when data is given and reports the full size.
    void Read(void* data, UINT* size) const;

private:
    std::vector<uint32_t> tokens;
};

// The most bytes a game's stream is read for: the largest shader the caps allow with room for long comments.
inline constexpr size_t MaxShaderFunctionBytes = size_t{64} << 20;

}  // namespace tevra
