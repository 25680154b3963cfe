#pragma once
// The fixed-function permutations of one device: each vertex and pixel permutation is compiled from the
// fixed-function source on first use and kept for the device's life. A vertex permutation keeps its bytecode, against
// which input layouts are made.

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

namespace tevra {

struct FixedFunctionVertexShader {
    Microsoft::WRL::ComPtr<ID3D11VertexShader> shader;
    Microsoft::WRL::ComPtr<ID3DBlob> bytecode;
};

inline constexpr uint32_t FixedVertexPermutations = 1u << 13;
inline constexpr uint32_t FixedPixelPermutations = 1u << 10;

class FixedFunctionShaders {
public:
    explicit FixedFunctionShaders(ID3D11Device* device);

    // Null (with the failure in result) when the permutation cannot be made; a later call tries again.
    const FixedFunctionVertexShader* VertexShader(uint32_t key, HRESULT* result);
    ID3D11PixelShader* PixelShader(uint32_t key, HRESULT* result);

private:
    ID3D11Device* device;  // not counted: the device owns this
    std::unique_ptr<FixedFunctionVertexShader[]> vertexShaders;
    std::unique_ptr<Microsoft::WRL::ComPtr<ID3D11PixelShader>[]> pixelShaders;
};

// The source text, for the tests that compile permutations themselves.
const char* FixedFunctionShaderSource();

}  // namespace tevra
