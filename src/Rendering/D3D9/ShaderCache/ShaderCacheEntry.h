#pragma once
// What the shader cache hands out and takes in: compiled bytecode with the signatures of the Direct3D 9 shader it
// came from. The caller owns everything in it.

#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"

#include <d3dcommon.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

namespace tevra {

struct ShaderCacheEntry {
    Microsoft::WRL::ComPtr<ID3DBlob> bytecode;
    std::vector<ShaderDeclaration> inputs;
    std::vector<ShaderDeclaration> outputs;
    uint32_t hasIndirectAddressing = 0;  // the float constants are addressed through an address register
};

}  // namespace tevra
