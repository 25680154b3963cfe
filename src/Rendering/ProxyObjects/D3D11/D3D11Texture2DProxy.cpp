#include "Rendering/ProxyObjects/D3D11/D3D11Texture2DProxy.h"

#include "Rendering/DXGI/DXGISurfaceProxy.h"

namespace tevra {

std::unique_ptr<D3D11Texture2DProxyData> D3D11Texture2DProxyData::Create(const D3D11_TEXTURE2D_DESC& desc,
                                                                         const D3D11_SUBRESOURCE_DATA* initialData,
                                                                         HRESULT* result)
{
    *result = E_OUTOFMEMORY;
    std::unique_ptr<D3D11Texture2DProxyData> made(new D3D11Texture2DProxyData());
    if (!made) return nullptr;
    made->desc = desc;
    if (made->desc.MipLevels == 0) made->desc.MipLevels = FullMipChain(desc.Width, desc.Height, 1);
    made->format = desc.Format;
    made->mipLevels = made->desc.MipLevels;
    if (!made->BuildSubresources(desc.Width, desc.Height, 1, desc.ArraySize, desc.CPUAccessFlags != 0, initialData))
        return nullptr;
    *result = S_OK;
    return made;
}

HRESULT D3D11Texture2DProxy::QueryOtherInterface(REFIID interfaceId, void** object)
{
    if (interfaceId == __uuidof(IDXGISurface)) {
        // A new surface each time, describing the texture; it holds no reference to it.
        D3D11_TEXTURE2D_DESC desc{};
        GetDesc(&desc);
        DXGI_SURFACE_DESC surface{desc.Width, desc.Height, desc.Format, desc.SampleDesc};
        return DXGISurfaceProxy::Create(surface, object);
    }
    if (interfaceId == __uuidof(ID3D11Texture3D) || interfaceId == __uuidof(ID3D11Buffer)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return ResourceBase::QueryOtherInterface(interfaceId, object);
}

void D3D11Texture2DProxy::GetDesc(D3D11_TEXTURE2D_DESC* desc)
{
    AnswerTextureDesc(Data(), desc, ClassName);
}

D3D11Texture2DProxyData* Texture2DDataOf(const ID3D11Resource* resource)
{
    return ResourceDataOf<D3D11Texture2DProxy>(resource);
}

}  // namespace tevra
