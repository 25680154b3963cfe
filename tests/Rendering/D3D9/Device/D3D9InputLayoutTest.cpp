// The input layouts of a declaration are found again by the vertex-shader signature they were made for, and only by
// its bytes: a released shader's signature may be followed by another one at the same address.

#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"
#include "Rendering/D3D9/Declarations/InputLayout.h"

#include <d3d11.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

// The input signature of a vertex shader that reads a position and one set of texture coordinates.
std::vector<uint8_t> SignatureReading(int set)
{
    const tevra::ShaderCompilerFunctions* compiler = tevra::LoadShaderCompiler();
    if (!compiler) return {};
    std::string text = "float4 main(float4 p : POSITION, float2 t : TEXCOORD" + std::to_string(set) +
                       ") : SV_Position { return p + t.xyxy; }";
    ComPtr<ID3DBlob> code;
    if (FAILED(compiler->compile(text.data(), text.size(), nullptr, nullptr, nullptr, "main", "vs_4_0", 0, 0, &code,
                                 nullptr)))
        return {};
    ComPtr<ID3DBlob> signature;
    if (FAILED(compiler->getInputSignatureBlob(code->GetBufferPointer(), code->GetBufferSize(), &signature))) return {};
    const auto* bytes = static_cast<const uint8_t*>(signature->GetBufferPointer());
    return {bytes, bytes + signature->GetBufferSize()};
}

TEST(D3D9InputLayout, AnotherSignatureAtTheSameAddressGetsItsOwnLayout)
{
    ComPtr<ID3D11Device> device;
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                nullptr, nullptr),
              S_OK);
    std::vector<uint8_t> first = SignatureReading(1);
    std::vector<uint8_t> second = SignatureReading(0);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    ASSERT_NE(first, second);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                          D3DDECL_END()};
    tevra::CloudD3d9::InputLayout layout(device.Get(), elements, 3);

    std::vector<uint8_t> signature = first;
    auto size = static_cast<uint32_t>(signature.size());
    ID3D11InputLayout* made = nullptr;
    ASSERT_EQ(layout.Bind(signature.data(), size, &made, nullptr), S_OK);
    ASSERT_NE(made, nullptr);
    ID3D11InputLayout* again = nullptr;
    EXPECT_EQ(layout.Bind(signature.data(), size, &again, nullptr), S_OK);
    EXPECT_EQ(again, made);

    std::memcpy(signature.data(), second.data(), second.size());
    ID3D11InputLayout* other = nullptr;
    layout.Bind(signature.data(), size, &other, nullptr);
    EXPECT_NE(other, made);
}

}  // namespace
