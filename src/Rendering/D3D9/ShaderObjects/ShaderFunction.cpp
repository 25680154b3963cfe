#include "Rendering/D3D9/ShaderObjects/ShaderFunction.h"

#include "Rendering/D3D9/Shaders/ShaderTokenWalker.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tevra {

bool ShaderFunction::Copy(const DWORD* source)
{
    // Direct3D 9 passes no size. The walk reads token by token and stops at the end token, so the bound is never
    // reached by a well-formed stream; it only keeps a stream without an end token from being read for ever.
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(source), MaxShaderFunctionBytes);
    WalkedShaderTokens walked;
    std::string error;
    if (!WalkShaderTokens(bytes, walked, error)) return false;
    tokens = std::move(walked.tokens);
    return true;
}

void ShaderFunction::Read(void* data, UINT* size) const
{
    if (data) std::memcpy(data, tokens.data(), std::min(*size, ByteSize()));
    *size = ByteSize();
}

}  // namespace tevra
