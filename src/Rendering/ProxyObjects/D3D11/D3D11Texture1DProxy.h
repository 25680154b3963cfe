#pragma once
// The game's 1D textures: only their description is kept. They are never mapped or read back.

#include "Rendering/ProxyObjects/D3D11/D3D11ResourceProxy.h"

#include <d3d11.h>

#include <memory>

namespace tevra {

class D3D11Texture1DProxyData final : public CloudProxyData {
public:
    explicit D3D11Texture1DProxyData(const D3D11_TEXTURE1D_DESC& desc) : desc(desc) {}
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"D3D11Texture1DProxyData"); }

    D3D11_TEXTURE1D_DESC desc;  // as created
};

class D3D11Texture1DProxy final : public D3D11ResourceProxy<D3D11Texture1DProxy, CloudProxyType::Texture1D,
                                                            D3D11_RESOURCE_DIMENSION_TEXTURE1D, 1, ID3D11Texture1D> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11Texture1D";

    explicit D3D11Texture1DProxy(std::unique_ptr<D3D11Texture1DProxyData> sideData)
        : D3D11ResourceProxy(std::move(sideData))
    {
    }

    D3D11Texture1DProxyData* Data() const { return static_cast<D3D11Texture1DProxyData*>(data.get()); }

    void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE1D_DESC* desc) override;
};
static_assert(sizeof(D3D11Texture1DProxy) == CloudProxyHeadSize);

}  // namespace tevra
