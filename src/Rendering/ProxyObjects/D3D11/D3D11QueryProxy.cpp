#include "Rendering/ProxyObjects/D3D11/D3D11QueryProxy.h"

#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tevra {

namespace {

constexpr uint64_t OcclusionResultSize = sizeof(UINT64);

std::atomic<uint32_t> LastReplyKey{0};

}  // namespace

uint32_t NextQueryReplyKey()
{
    uint32_t key = 0;
    while (key == 0) key = LastReplyKey.fetch_add(1, std::memory_order_relaxed) + 1;
    return key;
}

D3D11QueryProxyData::D3D11QueryProxyData(const D3D11_QUERY_DESC& desc, uint32_t key)
    : desc(desc), resultSize(desc.Query == D3D11_QUERY_OCCLUSION ? OcclusionResultSize : 0)
{
    replyKey = key;
}

bool D3D11QueryProxyData::OnReply(const ProxyReply& reply)
{
    if (reply.subresource != 0) {
        status.store(reply.subresource, std::memory_order_release);
        return true;
    }
    size_t length = static_cast<size_t>(std::min<uint64_t>(reply.payload.size(), resultSize));
    std::memcpy(result, reply.payload.data(), length);
    status.store(0, std::memory_order_release);
    return true;
}

HRESULT D3D11QueryProxyData::CopyResult(void* out, uint32_t dataSize) const
{
    if (status.load(std::memory_order_acquire) != 0) return S_FALSE;
    size_t length = static_cast<size_t>(std::min<uint64_t>(dataSize, resultSize));
    if (out && length) std::memcpy(out, result, length);
    return S_OK;
}

ULONG D3D11QueryProxy::Release()
{
    int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left != 0) return static_cast<ULONG>(left);
    uint32_t index = Index();
    // From here on a reply with the old key finds no query.
    if (CloudClientHandleTable* table = CloudClientHandleTable::Existing()) table->EraseReplyKey(index);
    // Marked before the command: once its block has left, another thread may build a new object in this element.
    MarkReleased();
    {
        QueryReleaseRecord record{};
        record.query = index;
        ScopedCommand command(QueryReleaseRecord::fid, QueryReleaseRecord::channel, sizeof(record));
        command.WriteRecord(record);
        // The renderer frees its query with this command, so the index may be handed out again once the block that
        // carries it has left, without a release announcement.
        CloudClientHandleTable::RecycleAfterCommand(index);
    }
    return 0;
}

UINT D3D11QueryProxy::GetDataSize()
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Query::GetDataSize is not supported.");
    return 0;
}

void D3D11QueryProxy::GetDesc(D3D11_QUERY_DESC*)
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Query::GetDesc is not supported.");
}

D3D11QueryProxyData* QueryDataOf(const ID3D11Asynchronous* query)
{
    D3D11QueryProxy* proxy = TableProxyCast<D3D11QueryProxy>(query);
    return proxy ? proxy->Data() : nullptr;
}

}  // namespace tevra
