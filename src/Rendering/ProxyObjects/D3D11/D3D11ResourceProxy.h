#pragma once
// The ID3D11Resource methods that buffers and textures share. A resource names its dimension and the eviction
// priority it claims; priorities are not kept.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>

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

    D3D11ResourceProxy() = default;
    explicit D3D11ResourceProxy(std::unique_ptr<CloudProxyData> sideData) : ResourceBase(std::move(sideData)) {}
    ~D3D11ResourceProxy() = default;
};

}  // namespace tevra
