#pragma once
// The game's shader-resource, unordered-access, render-target and depth-stencil views: one body with the view's
// description and interface as parameters. A view keeps its description completed from its resource and holds one
// reference to that resource for its whole life, so the context can always reach the resource behind a bound view.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <memory>

namespace tevra {

template <typename Desc>
class D3D11BaseViewProxyData final : public CloudProxyData {
public:
    D3D11BaseViewProxyData(ID3D11Resource* resource, const Desc& desc, bool filled)
        : filled(filled), desc(desc), resource(resource)
    {
    }
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"D3D11BaseViewProxyData"); }

    // The resource, without a new reference; null when the view has none.
    ID3D11Resource* Resource() const { return resource.Get(); }

    uint32_t filled;  // 1 once desc holds values; 0 when the resource left it incomplete (reported at creation)
    Desc desc;        // the caller's description completed from the resource; the record carries the caller's own
    Microsoft::WRL::ComPtr<ID3D11Resource> resource;
};

// QuietRefusal: the view refuses other interfaces without a report.
template <typename Desc, typename Interface, CloudProxyType N, bool QuietRefusal>
class D3D11ViewProxy final
    : public D3D11DeviceChildProxy<D3D11ViewProxy<Desc, Interface, N, QuietRefusal>, N, Interface, ID3D11View> {
public:
    using Data = D3D11BaseViewProxyData<Desc>;
    static constexpr const wchar_t* ClassName = N == CloudProxyType::ShaderResourceView ? L"ID3D11ShaderResourceView"
                                                : N == CloudProxyType::UnorderedAccessView
                                                    ? L"ID3D11UnorderedAccessView"
                                                : N == CloudProxyType::RenderTargetView ? L"ID3D11RenderTargetView"
                                                                                        : L"ID3D11DepthStencilView";

    explicit D3D11ViewProxy(std::unique_ptr<Data> sideData) : Base(std::move(sideData)) {}

    // Null for a proxy without side data.
    Data* ViewData() const { return static_cast<Data*>(this->data.get()); }

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object)
    {
        if constexpr (QuietRefusal) {
            *object = nullptr;
            return E_NOINTERFACE;
        } else {
            return Base::QueryOtherInterface(interfaceId, object);
        }
    }

    void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) override
    {
        if (!resource) return;
        Data* viewData = ViewData();
        *resource = viewData ? viewData->Resource() : nullptr;
        if (*resource) {
            (*resource)->AddRef();
        } else if constexpr (!QuietRefusal) {
            CLOUD_ASSERT_NONTERMINATING(L"%ls::GetResource: the view has no resource.", ClassName);
        }
    }

    void STDMETHODCALLTYPE GetDesc(Desc* desc) override
    {
        if (Data* viewData = ViewData(); desc && viewData) *desc = viewData->desc;
    }

private:
    using Base = D3D11DeviceChildProxy<D3D11ViewProxy<Desc, Interface, N, QuietRefusal>, N, Interface, ID3D11View>;
};

using D3D11ShaderResourceViewProxy = D3D11ViewProxy<D3D11_SHADER_RESOURCE_VIEW_DESC, ID3D11ShaderResourceView,
                                                    CloudProxyType::ShaderResourceView, false>;
using D3D11UnorderedAccessViewProxy = D3D11ViewProxy<D3D11_UNORDERED_ACCESS_VIEW_DESC, ID3D11UnorderedAccessView,
                                                     CloudProxyType::UnorderedAccessView, false>;
using D3D11RenderTargetViewProxy =
    D3D11ViewProxy<D3D11_RENDER_TARGET_VIEW_DESC, ID3D11RenderTargetView, CloudProxyType::RenderTargetView, false>;
using D3D11DepthStencilViewProxy =
    D3D11ViewProxy<D3D11_DEPTH_STENCIL_VIEW_DESC, ID3D11DepthStencilView, CloudProxyType::DepthStencilView, true>;
static_assert(sizeof(D3D11ShaderResourceViewProxy) == CloudProxyHeadSize);

// The side data of a view proxy of that kind that the game handed in; null for anything else and for a released
// proxy. Its Resource() is the resource behind the view.
template <typename ViewProxy>
typename ViewProxy::Data* ViewDataOf(const void* view)
{
    ViewProxy* proxy = TableProxyCast<ViewProxy>(view);
    return proxy ? proxy->ViewData() : nullptr;
}

}  // namespace tevra
