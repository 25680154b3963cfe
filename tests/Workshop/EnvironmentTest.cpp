// The environment itself: when Wine, the software GPU or the shader compiler is broken, these tests name it before
// anything of ours is blamed.

#include <d3d11.h>
#include <d3dcompiler.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <cstring>

using Microsoft::WRL::ComPtr;

namespace {

constexpr char Shaders[] = R"(
float4 VSMain(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);
}
float4 PSMain() : SV_Target { return float4(1.0, 0.5, 0.25, 1.0); }
)";

ComPtr<ID3DBlob> Compile(const char* entry, const char* target)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr =
        D3DCompile(Shaders, std::strlen(Shaders), "environment", nullptr, nullptr, entry, target, 0, 0, &code, &errors);
    EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    return code;
}

TEST(Environment, Direct3D11DrawsAndReadsBack)
{
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    D3D_FEATURE_LEVEL level{};
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                &level, &context),
              S_OK);
    EXPECT_GE(level, D3D_FEATURE_LEVEL_11_0);

    ComPtr<ID3DBlob> vs = Compile("VSMain", "vs_5_0"), ps = Compile("PSMain", "ps_5_0");
    ASSERT_TRUE(vs && ps);
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ASSERT_EQ(device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &vertexShader), S_OK);
    ASSERT_EQ(device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &pixelShader), S_OK);

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = 8;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET;
    ComPtr<ID3D11Texture2D> target, staging;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &target), S_OK);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
    ComPtr<ID3D11RenderTargetView> view;
    ASSERT_EQ(device->CreateRenderTargetView(target.Get(), nullptr, &view), S_OK);

    D3D11_VIEWPORT viewport{0, 0, 8, 8, 0, 1};
    context->RSSetViewports(1, &viewport);
    context->OMSetRenderTargets(1, view.GetAddressOf(), nullptr);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    context->Draw(3, 0);
    context->CopyResource(staging.Get(), target.Get());

    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const uint8_t*>(mapped.pData) + 3 * mapped.RowPitch + 3 * 4, sizeof(pixel));
    context->Unmap(staging.Get(), 0);
    EXPECT_EQ(pixel, 0xFF4080FFu);  // R 255, G 128, B 64, A 255 in memory order
}

}  // namespace
