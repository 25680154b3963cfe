#pragma once
// The pieces that the overlay's three drawers share: the unit quad, its one-element layout, the blend of
// translucent overlay pixels over what is below, and small dynamic constant buffers.

#include "Rendering/D3D/Shader/Shader.h"

#include <d3d11.h>
#include <wrl/client.h>

namespace tevra {

using Microsoft::WRL::ComPtr;

constexpr UINT QuadVertexStride = 8;
constexpr UINT QuadVertexCount = 6;

HRESULT CreateQuadVertexBuffer(ID3D11Device* device, ComPtr<ID3D11Buffer>& out);
HRESULT CreateQuadInputLayout(ID3D11Device* device, const Shader& vertexShader, ComPtr<ID3D11InputLayout>& out);
HRESULT CreateDynamicConstantBuffer(ID3D11Device* device, UINT size, ComPtr<ID3D11Buffer>& out);
// Colour: source alpha over the inverse; alpha: added.
HRESULT CreateOverlayBlendState(ID3D11Device* device, ComPtr<ID3D11BlendState>& out);
// Depth test and writes off.
HRESULT CreateOverlayDepthState(ID3D11Device* device, ComPtr<ID3D11DepthStencilState>& out);

// Replaces a dynamic buffer's contents; false when it cannot be mapped.
bool WriteDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, size_t size);

void BindQuad(ID3D11DeviceContext* context, ID3D11Buffer* vertices, ID3D11InputLayout* layout);

// The first viewport bound on the context, or a 1 x 1 one when none is.
D3D11_VIEWPORT CurrentViewport(ID3D11DeviceContext* context);

}  // namespace tevra
