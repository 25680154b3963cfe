// States, queries and deferred contexts, and the creations that the device does not offer.

#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/StateObjectRecords.h"
#include "Rendering/ProxyObjects/D3D11/D3D11QueryProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11StateProxy.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceCreation.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceProxy.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"

namespace tevra {

namespace {

// What a rasterizer state made without a description is: solid, culling back faces, clipping at depth.
constexpr D3D11_RASTERIZER_DESC DefaultRasterizerDesc = {
    D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE,
};

// Sends a state's creation record. The caller must already hold the state's handle, since the
// record names it, and must have dealt with failure, since nothing is returned from here.
template <typename Record, typename Desc>
void RecordState(ID3D11Device* device, Handle state, const Desc& desc)
{
    Record record{};
    record.device = CloudClientHandleTable::HandleOf(device);
    record.state = state;
    // The description is copied by value, so the command does not depend on the caller's structure
    // afterwards.
    record.desc = desc;
    ScopedCommand command(Record::fid, Record::channel, sizeof(record));
    command.WriteRecord(record);
}

// The states that keep their description.
template <typename StateProxy, typename Record, typename Desc, typename Interface>
HRESULT CreateDescribedState(ID3D11Device* device, const Desc& desc, Interface** state)
{
    // The copy kept for later reads is allocated before the handle is taken, so running out of
    // memory leaves nothing in the table to undo.
    auto sideData = MakeGlobal<typename StateProxy::Data>(desc);
    if (!sideData) {
        *state = nullptr;
        return E_OUTOFMEMORY;
    }
    Handle handle = 0;
    // Ownership of the side data passes to CreateInTable here. The record below is therefore
    // filled from desc, not from the moved pointer.
    HRESULT result =
        CreateInTable<StateProxy>(CloudClientHandleTable::HandleOf(device), state, &handle, std::move(sideData));
    if (FAILED(result)) return result;
    RecordState<Record>(device, handle, desc);
    return S_OK;
}

}  // namespace

HRESULT D3D11DeviceProxy::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    if (!state) return S_FALSE;
    *state = nullptr;
    if (!desc) return E_INVALIDARG;
    Handle handle = 0;
    // Blend states do not go through CreateDescribedState: no side data is passed, and the
    // description lives on in the record alone.
    HRESULT result = CreateInTable<D3D11BlendStateProxy>(Index(), state, &handle);
    if (FAILED(result)) return result;
    RecordState<CreateBlendStateRecord>(this, handle, *desc);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    if (!state) return S_FALSE;
    *state = nullptr;
    // Unlike a rasterizer state, this one has no default to fall back on, so a null description is
    // refused.
    if (!desc) return E_INVALIDARG;
    return CreateDescribedState<D3D11DepthStencilStateProxy, CreateDepthStencilStateRecord>(this, *desc, state);
}

HRESULT D3D11DeviceProxy::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    if (!state) return S_FALSE;
    *state = nullptr;
    // With a null description the default is both kept in the side data and sent, so the two sides
    // hold the same explicit values and the renderer needs no case for null.
    return CreateDescribedState<D3D11RasterizerStateProxy, CreateRasterizerStateRecord>(
        this, desc ? *desc : DefaultRasterizerDesc, state);
}

HRESULT D3D11DeviceProxy::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    if (!state) return S_FALSE;
    *state = nullptr;
    if (!desc) return E_INVALIDARG;
    return CreateDescribedState<D3D11SamplerStateProxy, CreateSamplerStateRecord>(this, *desc, state);
}

HRESULT D3D11DeviceProxy::CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query)
{
    if (!query) return S_FALSE;
    *query = nullptr;
    if (!desc) return E_INVALIDARG;
    // The reply key starts as 0 and is replaced once the command is open, because it cannot be
    // drawn earlier without losing its order.
    std::unique_ptr<D3D11QueryProxyData> sideData = MakeGlobal<D3D11QueryProxyData>(*desc, 0u);
    if (!sideData) return E_OUTOFMEMORY;
    // The plain pointer is taken before the move, as sideData is empty afterwards. It may be used
    // only after CreateInTable has succeeded, when the data belongs to the proxy.
    D3D11QueryProxyData* queryData = sideData.get();
    Handle handle = 0;
    HRESULT result = CreateInTable<D3D11QueryProxy>(Index(), query, &handle, std::move(sideData));
    if (FAILED(result)) return result;

    CreateQueryRecord record{};
    record.device = CloudClientHandleTable::HandleOf(this);
    record.query = handle;
    record.desc = *desc;
    // Opening the command has to come before drawing the key. Were two threads to draw first and
    // open later, the one with the later key could write its record first.
    ScopedCommand command(CreateQueryRecord::fid, CreateQueryRecord::channel, sizeof(record));
    // The key is drawn under the command buffer's lock, so keys reach the renderer in the order they were drawn.
    record.replyKey = NextQueryReplyKey();
    queryData->replyKey = record.replyKey;
    // The key is tied to the handle before the record is written, so the tie exists by the time a
    // reply can come. Without a table the registration is skipped and the record is still sent.
    if (CloudClientHandleTable* table = CloudClientHandleTable::Existing())
        table->RegisterReplyKey(handle, record.replyKey);
    command.WriteRecord(record);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreatePredicate(const D3D11_QUERY_DESC*, ID3D11Predicate** predicate)
{
    // The output is cleared so that a caller ignoring the result finds null, not an old pointer. A
    // null output gives E_NOTIMPL too, not S_FALSE.
    if (predicate) *predicate = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CreatePredicate is not supported.");
    return E_NOTIMPL;
}

HRESULT D3D11DeviceProxy::CreateCounter(const D3D11_COUNTER_DESC*, ID3D11Counter** counter)
{
    // Same pattern as CreatePredicate: clear, report, refuse, with nothing taken from the table or
    // written to the stream.
    if (counter) *counter = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CreateCounter is not supported.");
    return E_NOTIMPL;
}

HRESULT D3D11DeviceProxy::OpenSharedResource(HANDLE, REFIID, void** object)
{
    // The handle and the interface id are ignored, so the answer is the same for any resource.
    if (object) *object = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::OpenSharedResource is not supported.");
    return E_NOTIMPL;
}

// The flags argument is unnamed and has no effect on the context that is made.
HRESULT D3D11DeviceProxy::CreateDeferredContext(UINT, ID3D11DeviceContext** context)
{
    if (!context) return S_FALSE;
    *context = nullptr;
    // Without an immediate context the deferred one is made with handle 0.
    D3D11DeviceContextProxy* immediate = ImmediateContext();
    // Nothing is recorded: the deferred context's records name the immediate context and reach the stream only when
    // a command list is executed.
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> deferred =
        D3D11DeviceContextProxy::CreateDeferred(this, immediate ? immediate->ContextHandle() : 0);
    // The output is already null here, so a failed creation leaves the caller with no pointer to
    // release.
    if (!deferred) return E_OUTOFMEMORY;
    *context = deferred.Detach();
    return S_OK;
}

}  // namespace tevra
