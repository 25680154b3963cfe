// The context's command lists: a deferred context's records become a list, and a list's records reach the stream
// when it is executed.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/Stages/D3D11CommandListProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"
#include "Rendering/Stages/ReplayCommandList.h"

namespace tevra {

HRESULT STDMETHODCALLTYPE D3D11DeviceContextProxy::FinishCommandList(WINBOOL, ID3D11CommandList** commandList)
{
    if (!commandList) return E_INVALIDARG;
    *commandList = nullptr;
    D3D11DeviceContextProxyData& context = Data();
    Microsoft::WRL::ComPtr<D3D11CommandListProxy> list = D3D11CommandListProxy::Create(context.records, context.device);
    if (!list) return E_OUTOFMEMORY;
    // The next list replays on a renderer whose state is whatever ran before it, not this context's shadow.
    if (!context.immediate) context.stages.MarkAllUnknown();
    *commandList = list.Detach();
    return S_OK;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::ExecuteCommandList(ID3D11CommandList* commandList, WINBOOL)
{
    D3D11CommandListProxy* list = CommandListProxyOf(commandList);
    if (!list) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::ExecuteCommandList: not a command list of this device.");
        return;
    }
    D3D11DeviceContextProxyData& context = Data();
    if (context.immediate) {
        ReplayCommandList(list->Records());
    } else if (!context.records.AppendCopyOf(list->Records())) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::ExecuteCommandList: out of memory for the records.");
    }
    // The list changed the renderer's state behind this context's shadow.
    context.stages.MarkAllUnknown();
}

}  // namespace tevra
