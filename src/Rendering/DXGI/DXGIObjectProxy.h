#pragma once
// What the DXGI proxies share: they live in global memory outside the handle table (the renderer never names them),
// answer QueryInterface for IDXGIObject besides their own interfaces, and keep no private data.

#include "Rendering/ProxyObjects/CloudComProxy.h"

#include <dxgi.h>

#include <memory>

namespace tevra {

template <typename Derived, typename Interface, typename... BaseInterfaces>
class DXGIObjectProxy
    : public CloudGlobalProxy<Derived, CloudProxyType::Dxgi, Interface, BaseInterfaces..., IDXGIObject> {
public:
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT* dataSize, void* data) override
    {
        return AnswerNoPrivateData(dataSize, data);
    }

protected:
    using Base = CloudGlobalProxy<Derived, CloudProxyType::Dxgi, Interface, BaseInterfaces..., IDXGIObject>;

    // Protected rather than private: the proxies derive from this by name.
    // NOLINTBEGIN(bugprone-crtp-constructor-accessibility)
    DXGIObjectProxy() = default;
    explicit DXGIObjectProxy(std::unique_ptr<CloudProxyData> sideData) : Base(std::move(sideData)) {}
    // NOLINTEND(bugprone-crtp-constructor-accessibility)
    ~DXGIObjectProxy() = default;
};

// Hands a new proxy's first reference to the caller; E_OUTOFMEMORY and a null output when it could not be made.
template <typename Interface, typename T>
HRESULT HandOut(Microsoft::WRL::ComPtr<T> made, Interface** out)
{
    *out = made.Detach();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tevra
