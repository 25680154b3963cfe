#pragma once
// The variants of the game's shaders that one draw runs: the vertex shader's for the declaration, and the pixel
// shader's for what the vertex stage writes (the game's vertex shader, or the fixed-function one of the device's
// vertex key) and the alpha-test and fog states.

#include "Rendering/D3D9/ShaderObjects/CloudDirect3DPixelShader9.h"
#include "Rendering/D3D9/ShaderObjects/CloudDirect3DVertexShader9.h"

#include <windows.h>

#include <span>

namespace tevra {

class CloudDirect3DDevice9;
class CloudDirect3DVertexDeclaration9;

struct GameShaders {
    const VertexShaderVariant* vertex = nullptr;  // null without a game vertex shader
    // Borrowed; behind a game vertex shader without a pixel shader, the fixed pixel stage built for its outputs. Null
    // without a game vertex or pixel shader.
    ID3D11PixelShader* pixel = nullptr;
};

// False when a variant of a set shader, or the fixed pixel stage behind a game vertex shader, cannot be made: the
// draw is then skipped and the device stays as it was.
bool ChooseGameShaders(CloudDirect3DDevice9& device, CloudDirect3DVertexDeclaration9& declaration, GameShaders& out);

// The Direct3D 9 tokens of the fixed pixel stage behind a game vertex shader, without or with a texture at sampler 0.
std::span<const DWORD> FixedPixelStageTokens(bool textured);

// What a draw answers when it is skipped because a shader variant failed: success, with nothing drawn.
inline constexpr HRESULT SkippedDraw = S_FALSE;

}  // namespace tevra
