#include "Rendering/ProxyObjects/D3D11/D3D11Texture3DProxy.h"

namespace tevra {

std::unique_ptr<D3D11Texture3DProxyData> D3D11Texture3DProxyData::Create(const D3D11_TEXTURE3D_DESC& desc,
                                                                         const D3D11_SUBRESOURCE_DATA* initialData,
                                                                         HRESULT* result)
{
    *result = E_OUTOFMEMORY;
    std::unique_ptr<D3D11Texture3DProxyData> made(new D3D11Texture3DProxyData());
    if (!made) return nullptr;
    made->desc = desc;
    if (made->desc.MipLevels == 0) made->desc.MipLevels = FullMipChain(desc.Width, desc.Height, desc.Depth);
    made->format = desc.Format;
    made->mipLevels = made->desc.MipLevels;
    if (!made->BuildSubresources(desc.Width, desc.Height, desc.Depth, 1, desc.CPUAccessFlags != 0, initialData))
        return nullptr;
    *result = S_OK;
    return made;
}

void D3D11Texture3DProxy::GetDesc(D3D11_TEXTURE3D_DESC* desc)
{
    AnswerTextureDesc(Data(), desc, ClassName);
}

D3D11Texture3DProxyData* Texture3DDataOf(const ID3D11Resource* resource)
{
    return ResourceDataOf<D3D11Texture3DProxy>(resource);
}

}  // namespace tevra
