#pragma once
// The game's 2D textures, back buffers included. The side data keeps the description with its mip levels resolved and
// the table of subresources; IDXGISurface hands out a new surface that describes the texture.

#include "Rendering/ProxyObjects/D3D11/D3D11ResourceProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11TextureProxyData.h"

#include <d3d11.h>

#include <memory>

namespace tevra {

class D3D11Texture2DProxyData final : public D3D11TextureProxyData {
public:
    // The side data of a texture of desc (MipLevels 0: the full chain) with the game's initial data, one entry per
    // subresource. Null with *result E_OUTOFMEMORY when memory ran out or a shadow could not travel.
    static std::unique_ptr<D3D11Texture2DProxyData> Create(const D3D11_TEXTURE2D_DESC& desc,
                                                           const D3D11_SUBRESOURCE_DATA* initialData, HRESULT* result);

    D3D11_TEXTURE2D_DESC desc{};  // MipLevels resolved

private:
    D3D11Texture2DProxyData() = default;
};

class D3D11Texture2DProxy final : public D3D11ResourceProxy<D3D11Texture2DProxy, CloudProxyType::Texture2D,
                                                            D3D11_RESOURCE_DIMENSION_TEXTURE2D, 1, ID3D11Texture2D> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11Texture2D";

    explicit D3D11Texture2DProxy(std::unique_ptr<D3D11Texture2DProxyData> sideData)
        : D3D11ResourceProxy(std::move(sideData))
    {
    }

    // Null for a proxy without side data.
    D3D11Texture2DProxyData* Data() const { return static_cast<D3D11Texture2DProxyData*>(data.get()); }

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);
    void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* desc) override;
};
static_assert(sizeof(D3D11Texture2DProxy) == CloudProxyHeadSize);

// The side data of a 2D texture proxy that the game handed in; null for anything else and for a released proxy.
D3D11Texture2DProxyData* Texture2DDataOf(const ID3D11Resource* resource);

}  // namespace tevra
