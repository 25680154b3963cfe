#pragma once
// A finished list of a deferred context's records, kept outside the handle table until its final release. Executing
// it replays the records into the command buffer, so it can run any number of times.

#include "Rendering/ProxyObjects/CloudComProxy.h"
#include "Rendering/Stages/CloudRecordList.h"

#include <d3d11.h>
#include <wrl/client.h>

namespace tevra {

class D3D11CommandListProxyData final : public CloudProxyData {
public:
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"D3D11CommandListProxyData"); }

    CloudRecordList records;
    uint32_t device = 0;  // the handle of the device of the context that recorded the list
};

class D3D11CommandListProxy final : public CloudGlobalProxy<D3D11CommandListProxy, CloudProxyType::CommandList,
                                                            ID3D11CommandList, ID3D11DeviceChild> {
public:
    // A command list of device that takes every record of from, which is left empty; null when memory ran out.
    static Microsoft::WRL::ComPtr<D3D11CommandListProxy> Create(CloudRecordList& from, ID3D11Device* device);

    explicit D3D11CommandListProxy(std::unique_ptr<D3D11CommandListProxyData> sideData)
        : CloudComProxy(std::move(sideData))
    {
    }

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);
    void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* size, void* bytes) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT size, const void* bytes) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* object) override;
    UINT STDMETHODCALLTYPE GetContextFlags() override;

    const CloudRecordList& Records() const
    {
        return static_cast<const D3D11CommandListProxyData*>(data.get())->records;
    }
};
static_assert(sizeof(D3D11CommandListProxy) == CloudProxyHeadSize);

// The command list proxy that object is, or null for anything else.
D3D11CommandListProxy* CommandListProxyOf(ID3D11CommandList* object);

}  // namespace tevra
