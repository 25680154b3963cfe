#pragma once
// The shader key: one hash over everything that a converted shader depends on. It is the primary key of the cache
// file, so the layout below binds, odd as it is: the input count is written even when it is 0, the three state
// values take 16 bits each without alignment, the comments of the token stream count, the profile does not, and the
// top two bits of the key hold the bytes owed to an unfinished 4-byte group.

#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tevra {

// The device's alpha test enable, alpha comparison (a D3D11_COMPARISON_FUNC) and fog enable, as the pixel shader's
// conversion sees them; only their low 16 bits enter the key.
struct ShaderStateValues {
    uint32_t alphaTestEnable = 0;
    uint32_t alphaComparison = 0;
    uint32_t fogEnable = 0;
};

struct ShaderKeyParts {
    // The previous stage's outputs, hashed only with hashInputs and when given (u32 count, then the records).
    const std::vector<ShaderDeclaration>* inputs = nullptr;
    bool hashInputs = false;
    // The vertex declaration's records, hashed only when there are any (u32 count, then the records).
    std::span<const ShaderDeclaration> declarations;
    const ShaderStateValues* state = nullptr;
    // The Direct3D 9 tokens from the version token through the end token.
    std::span<const std::byte> tokens;
};

// Lays the parts out in a buffer of exactly their size and hashes it in one piece from Crc32cHashSeed.
uint64_t ComputeShaderKey(const ShaderKeyParts& parts);

}  // namespace tevra
