#include "Rendering/Stages/D3D11CommandListProxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/ProxyObjects/ChildDevice.h"

#include <atomic>
#include <cstring>

namespace tevra {

namespace {

// The interface table of this library's command lists: a list that a game hands in is one of them only if it
// starts with it.
std::atomic<const void*> CommandListTable{nullptr};

}  // namespace

Microsoft::WRL::ComPtr<D3D11CommandListProxy> D3D11CommandListProxy::Create(CloudRecordList& from, ID3D11Device* device)
{
    Microsoft::WRL::ComPtr<D3D11CommandListProxy> list;
    auto sideData = MakeGlobal<D3D11CommandListProxyData>();
    if (!sideData) return list;
    sideData->device = CloudClientHandleTable::HandleOf(device);
    from.MoveTo(sideData->records);
    list = MakeGlobalProxy<D3D11CommandListProxy>(std::move(sideData));
    if (list) CommandListTable.store(*reinterpret_cast<const void* const*>(list.Get()), std::memory_order_release);
    return list;
}

HRESULT D3D11CommandListProxy::QueryOtherInterface(REFIID, void** object)
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11CommandList::QueryInterface: interface not supported.");
    *object = nullptr;
    return E_NOINTERFACE;
}

void STDMETHODCALLTYPE D3D11CommandListProxy::GetDevice(ID3D11Device** device)
{
    if (!device) return;
    static std::atomic<bool> logged{false};
    *device = AnswerChildDevice(static_cast<const D3D11CommandListProxyData*>(data.get())->device, L"ID3D11CommandList",
                                logged);
}

HRESULT STDMETHODCALLTYPE D3D11CommandListProxy::GetPrivateData(REFGUID, UINT* size, void* bytes)
{
    return AnswerNoPrivateData(size, bytes);
}

HRESULT STDMETHODCALLTYPE D3D11CommandListProxy::SetPrivateData(REFGUID, UINT, const void*)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE D3D11CommandListProxy::SetPrivateDataInterface(REFGUID, const IUnknown*)
{
    return S_OK;
}

UINT STDMETHODCALLTYPE D3D11CommandListProxy::GetContextFlags()
{
    return 0;
}

D3D11CommandListProxy* CommandListProxyOf(ID3D11CommandList* object)
{
    const void* table = CommandListTable.load(std::memory_order_acquire);
    if (!object || !table || *reinterpret_cast<const void* const*>(object) != table) return nullptr;
    auto* proxy = static_cast<D3D11CommandListProxy*>(object);
    return proxy->data ? proxy : nullptr;
}

}  // namespace tevra
