#pragma once
// One created internal shader: its stage, its Direct3D object and, for a vertex shader, a copy of the bytecode that
// input layouts are created from.

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tevra {

class Shader {
public:
    virtual ~Shader() = default;

    int32_t stage = -1;
    Microsoft::WRL::ComPtr<ID3D11VertexShader> vertexShader;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> pixelShader;
    Microsoft::WRL::ComPtr<ID3D11ComputeShader> computeShader;
    std::vector<uint8_t> bytecode;  // vertex shaders only
};

struct ShaderBytecode {
    const void* data;
    size_t size;
};

// Creates the stage's shader from bytecode. False when the device refuses it; any other stage value gives an empty
// shader and true.
bool CreateShader(ID3D11Device* device, ShaderBytecode bytecode, uint32_t stage, std::unique_ptr<Shader>& out);

}  // namespace tevra
