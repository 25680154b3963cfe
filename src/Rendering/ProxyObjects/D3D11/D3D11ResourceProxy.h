#pragma once
// The ID3D11Resource methods that buffers and textures share. A resource names its dimension and the eviction
// priority it claims; priorities are not kept.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>

#include <utility>

namespace tevra {

template <typename Derived, CloudProxyType N, D3D11_RESOURCE_DIMENSION Dimension, UINT EvictionPriority,
          typename Interface>
class D3D11ResourceProxy : public D3D11DeviceChildProxy<Derived, N, Interface, ID3D11Resource> {
public:
    void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* dimension) override
    {
        if (dimension) *dimension = Dimension;
    }
    void STDMETHODCALLTYPE SetEvictionPriority(UINT) override
    {
        CLOUD_ASSERT_NONTERMINATING(L"%ls::SetEvictionPriority is not supported.", Derived::ClassName);
    }
    UINT STDMETHODCALLTYPE GetEvictionPriority() override
    {
        CLOUD_ASSERT_NONTERMINATING(L"%ls::GetEvictionPriority is not supported.", Derived::ClassName);
        return EvictionPriority;
    }

protected:
    using ResourceBase = D3D11DeviceChildProxy<Derived, N, Interface, ID3D11Resource>;

    // Protected rather than private: the resources derive from this by name.
    // NOLINTBEGIN(bugprone-crtp-constructor-accessibility)
    D3D11ResourceProxy() = default;
    explicit D3D11ResourceProxy(std::unique_ptr<CloudProxyData> sideData) : ResourceBase(std::move(sideData)) {}
    // NOLINTEND(bugprone-crtp-constructor-accessibility)
    ~D3D11ResourceProxy() = default;
};

// GetDesc of a texture: the side data's description; without side data a report, and the output stays as it was.
template <typename Data, typename Desc>
void AnswerTextureDesc(const Data* textureData, Desc* desc, const wchar_t* className)
{
    if (!textureData) {
        CLOUD_ASSERT_NONTERMINATING(L"%ls::GetDesc: the texture has no description.", className);
        return;
    }
    if (desc) *desc = textureData->desc;
}

// The side data of a resource proxy of class Proxy that the game handed in; null for anything else and for a
// released proxy.
template <typename Proxy>
auto ResourceDataOf(const ID3D11Resource* resource) -> decltype(std::declval<Proxy&>().Data())
{
    Proxy* proxy = TableProxyCast<Proxy>(resource);
    return proxy ? proxy->Data() : nullptr;
}

}  // namespace tevra
