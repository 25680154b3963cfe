#include "Rendering/Gui/GuiPipeline.h"

#include <cstring>

namespace tevra {

namespace {

// A triangle list covering clip space, top-left first.
constexpr float QuadVertices[QuadVertexCount * 2] = {-1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, -1};

}  // namespace

HRESULT CreateQuadVertexBuffer(ID3D11Device* device, ComPtr<ID3D11Buffer>& out)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = sizeof(QuadVertices);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    const D3D11_SUBRESOURCE_DATA data = {QuadVertices, 0, 0};
    return device->CreateBuffer(&desc, &data, out.ReleaseAndGetAddressOf());
}

HRESULT CreateQuadInputLayout(ID3D11Device* device, const Shader& vertexShader, ComPtr<ID3D11InputLayout>& out)
{
    const D3D11_INPUT_ELEMENT_DESC element = {
        "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    if (vertexShader.bytecode.empty()) return E_FAIL;
    return device->CreateInputLayout(&element, 1, vertexShader.bytecode.data(), vertexShader.bytecode.size(),
                                     out.ReleaseAndGetAddressOf());
}

HRESULT CreateDynamicConstantBuffer(ID3D11Device* device, UINT size, ComPtr<ID3D11Buffer>& out)
{
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    return device->CreateBuffer(&desc, nullptr, out.ReleaseAndGetAddressOf());
}

HRESULT CreateOverlayBlendState(ID3D11Device* device, ComPtr<ID3D11BlendState>& out)
{
    D3D11_BLEND_DESC desc = {};
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = TRUE;
    target.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    target.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_ONE;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    return device->CreateBlendState(&desc, out.ReleaseAndGetAddressOf());
}

HRESULT CreateOverlayDepthState(ID3D11Device* device, ComPtr<ID3D11DepthStencilState>& out)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = FALSE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    desc.StencilEnable = FALSE;
    return device->CreateDepthStencilState(&desc, out.ReleaseAndGetAddressOf());
}

bool WriteDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, size_t size)
{
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) || !mapped.pData) return false;
    std::memcpy(mapped.pData, data, size);
    context->Unmap(buffer, 0);
    return true;
}

void BindQuad(ID3D11DeviceContext* context, ID3D11Buffer* vertices, ID3D11InputLayout* layout)
{
    const UINT stride = QuadVertexStride;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetInputLayout(layout);
    context->IASetIndexBuffer(nullptr, DXGI_FORMAT_UNKNOWN, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

D3D11_VIEWPORT CurrentViewport(ID3D11DeviceContext* context)
{
    D3D11_VIEWPORT viewport = {0, 0, 1, 1, 0, 1};
    UINT count = 1;
    context->RSGetViewports(&count, &viewport);
    if (count == 0 || viewport.Width <= 0 || viewport.Height <= 0) viewport = {0, 0, 1, 1, 0, 1};
    return viewport;
}

}  // namespace tevra
