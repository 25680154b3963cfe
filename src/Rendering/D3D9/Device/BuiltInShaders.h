#pragma once
// The device's own shaders: the blit of Present and StretchRect (two permutations by MAX_UV) and the colour fill.
// Each is compiled on first use and kept for the device's life.

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>

namespace tevra {

class BuiltInShaders {
public:
    explicit BuiltInShaders(ID3D11Device* device) : device(device) {}

    // Null when the shader cannot be made.
    ID3D11VertexShader* BlitVertexShader(uint32_t permutation);
    ID3D11PixelShader* BlitPixelShader(uint32_t permutation);
    ID3D11VertexShader* ColorFillVertexShader();
    ID3D11PixelShader* ColorFillPixelShader();

private:
    ID3D11Device* device;  // not counted: the device owns this
    Microsoft::WRL::ComPtr<ID3D11VertexShader> blitVertex[2];
    Microsoft::WRL::ComPtr<ID3D11PixelShader> blitPixel[2];
    Microsoft::WRL::ComPtr<ID3D11VertexShader> colorFillVertex;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> colorFillPixel;
};

}  // namespace tevra
