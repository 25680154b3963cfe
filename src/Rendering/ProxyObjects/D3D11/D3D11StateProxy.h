#pragma once
// The game's blend, depth-stencil, rasterizer and sampler states. Every creation makes its own object, equal
// descriptions included. All but the blend state keep their description for GetDesc.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>

#include <memory>

namespace tevra {

template <typename Desc>
class D3D11BaseStateProxyData final : public CloudProxyData {
public:
    explicit D3D11BaseStateProxyData(const Desc& desc) : desc(desc) {}
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"D3D11BaseStateProxyData"); }

    Desc desc;  // as created
};
using D3D11DepthStencilStateProxyData = D3D11BaseStateProxyData<D3D11_DEPTH_STENCIL_DESC>;

// A state that keeps its description.
template <typename Desc, typename Interface, CloudProxyType N>
class D3D11StateProxy final : public D3D11DeviceChildProxy<D3D11StateProxy<Desc, Interface, N>, N, Interface> {
public:
    using Data = D3D11BaseStateProxyData<Desc>;
    static constexpr const wchar_t* ClassName = N == CloudProxyType::DepthStencilState ? L"ID3D11DepthStencilState"
                                                : N == CloudProxyType::RasterizerState ? L"ID3D11RasterizerState"
                                                                                       : L"ID3D11SamplerState";

    explicit D3D11StateProxy(std::unique_ptr<Data> sideData) : Base(std::move(sideData)) {}

    Data* StateData() const { return static_cast<Data*>(this->data.get()); }

    void STDMETHODCALLTYPE GetDesc(Desc* desc) override
    {
        Data* stateData = StateData();
        if (!stateData) {
            CLOUD_ASSERT_NONTERMINATING(L"%ls::GetDesc: the state has no description.", ClassName);
            return;
        }
        if (desc) *desc = stateData->desc;
    }

private:
    using Base = D3D11DeviceChildProxy<D3D11StateProxy<Desc, Interface, N>, N, Interface>;
};

using D3D11DepthStencilStateProxy =
    D3D11StateProxy<D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState, CloudProxyType::DepthStencilState>;
using D3D11RasterizerStateProxy =
    D3D11StateProxy<D3D11_RASTERIZER_DESC, ID3D11RasterizerState, CloudProxyType::RasterizerState>;
using D3D11SamplerStateProxy = D3D11StateProxy<D3D11_SAMPLER_DESC, ID3D11SamplerState, CloudProxyType::SamplerState>;
static_assert(sizeof(D3D11SamplerStateProxy) == CloudProxyHeadSize);

// The blend state keeps nothing: its GetDesc is not supported.
class D3D11BlendStateProxy final
    : public D3D11DeviceChildProxy<D3D11BlendStateProxy, CloudProxyType::BlendState, ID3D11BlendState> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11BlendState";

    void STDMETHODCALLTYPE GetDesc(D3D11_BLEND_DESC* desc) override;
};
static_assert(sizeof(D3D11BlendStateProxy) == CloudProxyHeadSize);

}  // namespace tevra
