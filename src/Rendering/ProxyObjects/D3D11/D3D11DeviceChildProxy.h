#pragma once
// What every Direct3D 11 object made by the device proxy shares: it lives in a handle-table element, keeps no
// private data, finds its device through the table (the element of the device that made it), and answers the
// ID3D11DeviceChild methods alike. A class names its interface and that interface's bases down to ID3D11DeviceChild.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/ProxyObjects/ChildDevice.h"
#include "Rendering/ProxyObjects/CloudComProxy.h"

#include <d3d11.h>

#include <atomic>
#include <memory>

namespace tevra {

template <typename Derived, CloudProxyType N, typename Interface, typename... BaseInterfaces>
class D3D11DeviceChildProxy : public CloudTableProxy<Derived, N, Interface, BaseInterfaces..., ID3D11DeviceChild> {
public:
    // The device that made the object, with a reference; null once that device has died.
    void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override
    {
        if (!device) return;
        CloudClientHandleTable* table = CloudClientHandleTable::Existing();
        *device = nullptr;
        if (!table) return;
        static std::atomic<bool> logged{false};
        *device = AnswerChildDevice(table->CreatorOf(this->Index()), Derived::ClassName, logged);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT* dataSize, void* data) override
    {
        return AnswerNoPrivateData(dataSize, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return S_OK; }

    // For an id outside the object's own interfaces: a report and a refusal. Classes that refuse some ids quietly
    // hide this with their own rule.
    HRESULT QueryOtherInterface(REFIID, void** object)
    {
        *object = nullptr;
        CLOUD_ASSERT_NONTERMINATING(L"%ls::QueryInterface: the interface is not supported.", Derived::ClassName);
        return E_NOINTERFACE;
    }

protected:
    using DeviceChildBase = CloudTableProxy<Derived, N, Interface, BaseInterfaces..., ID3D11DeviceChild>;

    // Protected rather than private: the resource base stands between this and some classes.
    // NOLINTBEGIN(bugprone-crtp-constructor-accessibility)
    D3D11DeviceChildProxy() = default;
    explicit D3D11DeviceChildProxy(std::unique_ptr<CloudProxyData> sideData) : DeviceChildBase(std::move(sideData)) {}
    // NOLINTEND(bugprone-crtp-constructor-accessibility)
    ~D3D11DeviceChildProxy() = default;
};

}  // namespace tevra
