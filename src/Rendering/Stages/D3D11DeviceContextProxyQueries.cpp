// The context's queries: only occlusion queries reach the renderer; events, timestamps and pipeline statistics are
// answered here with fixed values.

#include "Common/Utility/CloudAssert.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/ProxyObjects/D3D11/D3D11QueryProxy.h"
#include "Rendering/Stages/ContextRecord.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"

#include <cstring>

namespace tevra {

namespace {

// A polling game asks the renderer at most this often per context.
constexpr double QueryRequestIntervalMs = 1.0;

// Begin and End both send through this template. Fid is the command id and also selects the record
// type, so the size reserved always belongs to the id sent.
template <CommandFid Fid>
void EmitQueryCommand(D3D11DeviceContextProxyData& context, uint32_t contextHandle, ID3D11Asynchronous* query)
{
    ContextRecord record(context, Fid, sizeof(QueryCommandRecord<Fid>));
    QueryCommandRecord<Fid> fixed{};
    fixed.context = contextHandle;
    fixed.query = record.Name(query);
    record.WriteRecord(fixed);
}

// Begin and End return silently for these types, and GetData has a fixed answer for each; a type
// added here needs a case there too.
bool IsAnsweredHere(uint32_t type)
{
    return type == D3D11_QUERY_EVENT || type == D3D11_QUERY_TIMESTAMP || type == D3D11_QUERY_TIMESTAMP_DISJOINT ||
           type == D3D11_QUERY_PIPELINE_STATISTICS;
}

template <typename T>
HRESULT Answer(void* data, UINT dataSize, const T& value)
{
    // A null or too small buffer is left untouched and the call still succeeds: a 4-byte buffer
    // for a timestamp, which needs 8, receives nothing.
    if (data && dataSize >= sizeof(T)) std::memcpy(data, &value, sizeof(T));
    return S_OK;
}

}  // namespace

void STDMETHODCALLTYPE D3D11DeviceContextProxy::Begin(ID3D11Asynchronous* async)
{
    D3D11QueryProxyData* query = QueryDataOf(async);
    // A null query data pointer maps to a value that is no query type, so it ends in the
    // unsupported branch.
    uint32_t type = query ? static_cast<uint32_t>(query->desc.Query) : 0xFFFFFFFF;
    if (query && IsAnsweredHere(type)) return;
    if (!query || type != D3D11_QUERY_OCCLUSION) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::Begin: query type not supported.");
        return;
    }
    // GetData reads 0 as finished, so the query is marked pending before its command is written;
    // otherwise an earlier result could pass for the new one. The release store pairs with the
    // acquire load in GetData.
    query->status.store(1, std::memory_order_release);
    EmitQueryCommand<FID_CloudDeviceContextBegin>(Data(), ContextHandle(), async);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::End(ID3D11Asynchronous* async)
{
    D3D11QueryProxyData* query = QueryDataOf(async);
    uint32_t type = query ? static_cast<uint32_t>(query->desc.Query) : 0xFFFFFFFF;
    if (query && IsAnsweredHere(type)) return;
    if (!query || type != D3D11_QUERY_OCCLUSION) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::End: query type not supported.");
        return;
    }
    EmitQueryCommand<FID_CloudDeviceContextEnd>(Data(), ContextHandle(), async);
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContextProxy::GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT)
{
    D3D11QueryProxyData* query = QueryDataOf(async);
    switch (query ? static_cast<uint32_t>(query->desc.Query) : 0xFFFFFFFF) {
    case D3D11_QUERY_EVENT:
        return Answer<uint32_t>(data, dataSize, TRUE);
    case D3D11_QUERY_TIMESTAMP:
        return Answer<uint64_t>(data, dataSize, 1);
    case D3D11_QUERY_TIMESTAMP_DISJOINT:
        // The frequency is 1 GHz and the interval is reported as not disjoint. Since each
        // timestamp reads 1, the difference between two of them is 0.
        return Answer(data, dataSize, D3D11_QUERY_DATA_TIMESTAMP_DISJOINT{1000000000, FALSE});
    case D3D11_QUERY_PIPELINE_STATISTICS:
        return Answer(data, dataSize, D3D11_QUERY_DATA_PIPELINE_STATISTICS{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    case D3D11_QUERY_OCCLUSION:
        break;
    default:
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::GetData: query type not supported.");
        return E_NOTIMPL;
    }

    // Replies are taken in before the status test, so a result that has already arrived can be
    // returned by this same call.
    ReceiveProxyReplies(false);
    if (query->status.load(std::memory_order_acquire) == 0) return query->CopyResult(data, dataSize);
    D3D11DeviceContextProxyData& context = Data();
    if (!context.immediate) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::GetData: a deferred context cannot wait for a query.");
    } else if (context.queryTimer.GetElapsedMs() > QueryRequestIntervalMs) {
        {
            ContextRecord record(context, FID_CloudDeviceContextGetData, sizeof(QueryGetDataRecord));
            QueryGetDataRecord fixed{};
            fixed.context = ContextHandle();
            fixed.query = record.Name(async);
            record.WriteRecord(fixed);
        }
        // The request must leave now, since a game that only polls may write nothing more that
        // would push it out. The record's scope has ended by then.
        if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
        context.queryTimer.Restart();
    }
    return query->CopyResult(data, dataSize);
}

}  // namespace tevra
