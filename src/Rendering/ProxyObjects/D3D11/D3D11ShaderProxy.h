#pragma once
// The game's shaders of the six stages and its input layouts: nothing but a handle. The bytecode went to the
// renderer in the creation record and stays nowhere on this side.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>

namespace tevra {

template <typename Interface, CloudProxyType N>
class D3D11ShaderProxy final : public D3D11DeviceChildProxy<D3D11ShaderProxy<Interface, N>, N, Interface> {
public:
    static constexpr const wchar_t* ClassName = N == CloudProxyType::VertexShader     ? L"ID3D11VertexShader"
                                                : N == CloudProxyType::HullShader     ? L"ID3D11HullShader"
                                                : N == CloudProxyType::DomainShader   ? L"ID3D11DomainShader"
                                                : N == CloudProxyType::GeometryShader ? L"ID3D11GeometryShader"
                                                : N == CloudProxyType::PixelShader    ? L"ID3D11PixelShader"
                                                : N == CloudProxyType::ComputeShader  ? L"ID3D11ComputeShader"
                                                                                      : L"ID3D11InputLayout";
};

using D3D11VertexShaderProxy = D3D11ShaderProxy<ID3D11VertexShader, CloudProxyType::VertexShader>;
using D3D11HullShaderProxy = D3D11ShaderProxy<ID3D11HullShader, CloudProxyType::HullShader>;
using D3D11DomainShaderProxy = D3D11ShaderProxy<ID3D11DomainShader, CloudProxyType::DomainShader>;
using D3D11GeometryShaderProxy = D3D11ShaderProxy<ID3D11GeometryShader, CloudProxyType::GeometryShader>;
using D3D11PixelShaderProxy = D3D11ShaderProxy<ID3D11PixelShader, CloudProxyType::PixelShader>;
using D3D11ComputeShaderProxy = D3D11ShaderProxy<ID3D11ComputeShader, CloudProxyType::ComputeShader>;
using D3D11InputLayoutProxy = D3D11ShaderProxy<ID3D11InputLayout, CloudProxyType::InputLayout>;
static_assert(sizeof(D3D11VertexShaderProxy) == CloudProxyHeadSize);

}  // namespace tevra
