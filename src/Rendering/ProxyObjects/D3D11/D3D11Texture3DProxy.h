#pragma once
// The game's 3D textures: one subresource per level, each with its depth slices.

#include "Rendering/ProxyObjects/D3D11/D3D11ResourceProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11TextureProxyData.h"

#include <d3d11.h>

#include <memory>

namespace tevra {

class D3D11Texture3DProxyData final : public D3D11TextureProxyData {
public:
    // As for 2D textures; the levels of a full chain halve all three sides.
    static std::unique_ptr<D3D11Texture3DProxyData> Create(const D3D11_TEXTURE3D_DESC& desc,
                                                           const D3D11_SUBRESOURCE_DATA* initialData, HRESULT* result);

    D3D11_TEXTURE3D_DESC desc{};  // MipLevels resolved

private:
    D3D11Texture3DProxyData() = default;
};

class D3D11Texture3DProxy final : public D3D11ResourceProxy<D3D11Texture3DProxy, CloudProxyType::Texture3D,
                                                            D3D11_RESOURCE_DIMENSION_TEXTURE3D, 1, ID3D11Texture3D> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11Texture3D";

    explicit D3D11Texture3DProxy(std::unique_ptr<D3D11Texture3DProxyData> sideData)
        : D3D11ResourceProxy(std::move(sideData))
    {
    }

    D3D11Texture3DProxyData* Data() const { return static_cast<D3D11Texture3DProxyData*>(data.get()); }

    void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE3D_DESC* desc) override;
};
static_assert(sizeof(D3D11Texture3DProxy) == CloudProxyHeadSize);

D3D11Texture3DProxyData* Texture3DDataOf(const ID3D11Resource* resource);

}  // namespace tevra
