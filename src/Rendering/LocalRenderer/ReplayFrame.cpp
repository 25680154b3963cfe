// The frame and the way back to the game: the swap-chain set-up with its capture textures, the present that copies
// the rendered frame where the CPU can read it, and the two replies, read-back data and occlusion results.

#include "Common/Utility/CloudAssert.h"
#include "Networking/VideoPort/StreamLogs.h"
#include "Rendering/CommandBuffer/Records/DeviceRecords.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/LocalRenderer/LocalDummy.h"
#include "Rendering/LocalRenderer/ReplayCommon.h"
#include "Utility/PropertyStore.h"

#include <algorithm>
#include <new>

namespace tevra::replay {

namespace {

bool CreateTexture(LocalRenderContext& context, const D3D11_TEXTURE2D_DESC& desc, ComPtr<ID3D11Texture2D>& out,
                   const wchar_t* what)
{
    HRESULT result = context.device->CreateTexture2D(&desc, nullptr, &out);
    if (SUCCEEDED(result) && out) return true;
    out.Reset();
    TEVRA_LOG_ERROR(LocalRenderContext::Log, L"Creating the %s failed: 0x%08x", what, static_cast<unsigned>(result));
    return false;
}

bool SetUpSwapChain(LocalRenderContext& context, Handle swapChain, const SwapChainDescFields& fields)
{
    context.handles.Insert(swapChain, local::Dummy::Create("SwapChain"));

    context.ClearStagingTextures();
    context.backBuffer.Reset();
    context.resolveTexture.Reset();
    // Pending queries stay pending: the game waits for their answers whatever the swap chain.
    context.window.reset();

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = fields.width;
    desc.Height = fields.height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = static_cast<DXGI_FORMAT>(fields.format);
    desc.SampleDesc = {fields.sampleCount, fields.sampleQuality};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    if (fields.bufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT) desc.BindFlags |= D3D11_BIND_RENDER_TARGET;
    if (fields.bufferUsage & DXGI_USAGE_UNORDERED_ACCESS) desc.BindFlags |= D3D11_BIND_UNORDERED_ACCESS;
    context.backBufferDesc = desc;
    if (!CreateTexture(context, desc, context.backBuffer, L"back buffer")) return false;

    D3D11_TEXTURE2D_DESC single = desc;
    single.SampleDesc = {1, 0};
    single.BindFlags = 0;
    if (fields.sampleCount > 1 && !CreateTexture(context, single, context.resolveTexture, L"resolve texture")) {
        return false;
    }
    D3D11_TEXTURE2D_DESC staging = single;
    staging.Usage = D3D11_USAGE_STAGING;
    staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> stagingTexture;
    if (!CreateTexture(context, staging, stagingTexture, L"staging texture")) return false;
    context.stagingTextures.push_back(StagingTexture{std::move(stagingTexture)});

    if (GetBoolProperty("Cloud.Local.ShowWindow", false)) {
        D3D11_TEXTURE2D_DESC shared = single;
        shared.MiscFlags = D3D11_RESOURCE_MISC_SHARED;
        ComPtr<ID3D11Texture2D> sharedTexture;
        if (!CreateTexture(context, shared, sharedTexture, L"shared texture")) return false;
        // A window whose own device cannot be made leaves the replay without a preview.
        try {
            context.window =
                CreateLocalRenderContextWindow(sharedTexture.Get(), context.backBufferDesc, context.UserId().Text());
        } catch (const std::bad_alloc&) {
            context.window.reset();
        }
    }
    return true;
}

void InsertDeviceDummies(LocalRenderContext& context, Handle device, Handle immediateContext)
{
    context.handles.Insert(device, local::Dummy::Create("D3D11Device"));
    context.handles.Insert(immediateContext, local::Dummy::Create("D3D11ImmediateContext"));
}

ReplyEnvelope MakeEnvelope(uint32_t replyKey, Handle handle, uint32_t subresource)
{
    ReplyEnvelope envelope = {};
    envelope.header = CommandHeader::Make(sizeof(ReplyEnvelope), ReplyEnvelope::channel, ReplyEnvelope::fid);
    envelope.replyKey = replyKey;
    envelope.handle = handle;
    envelope.subresource = subresource;
    return envelope;
}

// A reply that the game can wait for when there is nothing to read: zeros of the size it expects.
void SendZeroReply(CloudClientCommandBuffer& buffer, Handle handle, uint32_t subresource, uint64_t size)
{
    ReplyEnvelope envelope = MakeEnvelope(0, handle, subresource);
    envelope.updatedUnits = envelope.dataSize = static_cast<uint32_t>(size);
    SendReply(buffer, envelope, size, [](ReplyEnvelope&, std::span<std::byte> payload) {
        std::fill(payload.begin(), payload.end(), std::byte{0});
        return payload.size();
    });
}

// Flushed by the poll once all of its replies are written.
void SendQueryReply(CloudClientCommandBuffer& buffer, Handle handle, const QueryRecord& query, bool forced)
{
    ReplyEnvelope envelope = MakeEnvelope(query.replyKey, handle, forced ? 1 : 0);
    envelope.updatedUnits = envelope.dataSize = static_cast<uint32_t>(query.data.size());
    SendReply(
        buffer, envelope, query.data.size(),
        [&](ReplyEnvelope&, std::span<std::byte> payload) {
            if (forced) {
                std::fill(payload.begin(), payload.end(), std::byte{0xFF});
            } else {
                std::copy(query.data.begin(), query.data.end(), payload.begin());
            }
            return payload.size();
        },
        false);
}

// The query of a handle with its record, when it is an occlusion query; reports any other kind.
ComPtr<ID3D11Query> OcclusionQuery(LocalRenderContext& context, Handle handle, QueryRecord*& record)
{
    HandleEntry* entry = context.handles.Find(handle);
    record = entry ? entry->query.get() : nullptr;
    if (!record) return nullptr;
    if (record->type != D3D11_QUERY_OCCLUSION) CLOUD_ASSERT_NONTERMINATING(L"");
    return context.handles.Lookup<ID3D11Query>(handle);
}

}  // namespace

bool CreateSwapChain(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateSwapChainRecord record;
    if (!ReadRecord(command, record)) return false;
    return SetUpSwapChain(context, record.swapChain, record.desc);
}

bool CreateDeviceAndSwapChain(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateDeviceAndSwapChainRecord record;
    if (!ReadRecord(command, record)) return false;
    bool ok = SetUpSwapChain(context, record.swapChain, record.desc);
    InsertDeviceDummies(context, record.device, record.immediateContext);
    return ok;
}

bool Present(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    PresentRecord record;
    if (!ReadRecord(command, record)) return true;
    ID3D11DeviceContext* device = context.replayContext;
    // A cast view still bound at the present holds part of the frame.
    CopyBackBoundCasts(context);
    if (context.backBuffer && !context.stagingTextures.empty()) {
        ID3D11Texture2D* frame = context.backBuffer.Get();
        if (context.resolveTexture) {
            device->ResolveSubresource(context.resolveTexture.Get(), 0, context.backBuffer.Get(), 0,
                                       context.backBufferDesc.Format);
            frame = context.resolveTexture.Get();
        }
        device->CopyResource(context.NextStagingTexture(), frame);
    }
    if (context.gpuTimer) context.gpuTimer->MarkPresent();
    context.presented = true;
    context.statistics.RecordPresent(record.frameNumber, record.previousPresentEnd, record.presentTime);
    UserCloudId id;
    if (context.BoundUserId(id) && id.IsValid()) WriteRendererLog(context.statistics.timing, id.Text());
    return true;
}

bool MapForReading(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer& buffer)
{
    MapRecord record;
    if (!ReadRecord(command, record)) return true;
    if (record.mapType != D3D11_MAP_READ && record.mapType != D3D11_MAP_READ_WRITE) return true;
    ComPtr<ID3D11Resource> resource = context.handles.Lookup<ID3D11Resource>(record.resource);
    HandleEntry* entry = context.handles.Find(record.resource);
    // The game waits for an answer whatever happens here.
    if (!resource || !entry) {
        SendZeroReply(buffer, record.resource, record.subresource, 0);
        return true;
    }
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    CopyBackBoundCasts(context, resource.Get());
    ID3D11DeviceContext* device = context.replayContext;

    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        ComPtr<ID3D11Buffer> bufferObject;
        resource.As(&bufferObject);
        D3D11_BUFFER_DESC desc = {};
        if (bufferObject) bufferObject->GetDesc(&desc);
        uint32_t rawLength = desc.ByteWidth;
        CloudBufferCompression* shadow = entry->shadow.get();
        if (shadow && shadow->HasShadow() && shadow->Size() != rawLength) shadow = nullptr;
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (FAILED(device->Map(resource.Get(), record.subresource, D3D11_MAP_READ, 0, &mapped)) || !mapped.pData) {
            // Nothing changed, as far as the game can be told.
            ReplyEnvelope envelope = MakeEnvelope(0, record.resource, record.subresource);
            envelope.dataSize = rawLength;
            SendReply(buffer, envelope, 0, [](ReplyEnvelope&, std::span<std::byte>) { return uint64_t(0); });
            return true;
        }
        ReplyEnvelope envelope = MakeEnvelope(0, record.resource, record.subresource);
        envelope.dataSize = rawLength;
        if (!shadow || !shadow->Initialize(rawLength)) {
            envelope.updatedUnits = rawLength;
            SendReply(buffer, envelope, rawLength, [&](ReplyEnvelope&, std::span<std::byte> payload) {
                std::memcpy(payload.data(), mapped.pData, rawLength);
                return uint64_t(rawLength);
            });
        } else {
            SendReply(buffer, envelope, CloudBufferCompression::MaxEncodedSize(rawLength),
                      [&](ReplyEnvelope& reply, std::span<std::byte> payload) {
                          uint32_t units = shadow->Compress(0, mapped.pData, rawLength, payload);
                          reply.updatedUnits = units;
                          if (units == 0) return uint64_t(0);
                          reply.mode = static_cast<uint32_t>(shadow->Mode());
                          uint32_t length = shadow->GetCompressedSize();
                          shadow->WriteCompressed(0, mapped.pData, rawLength, payload.first(length));
                          return uint64_t(length);
                      });
        }
        device->Unmap(resource.Get(), record.subresource);
        return true;
    }

    LevelGeometry level;
    if (!GetLevelGeometry(resource.Get(), record.subresource, level)) {
        if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D && dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D) {
            CLOUD_ASSERT_NONTERMINATING(L"");
        }
        SendZeroReply(buffer, record.resource, record.subresource, 0);
        return true;
    }
    // The game reads the level in its own layout: rows rounded up to 128 bytes, every depth slice.
    uint64_t gameBytes = level.GameBytes();
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(device->Map(resource.Get(), record.subresource, D3D11_MAP_READ, 0, &mapped)) || !mapped.pData) {
        SendZeroReply(buffer, record.resource, record.subresource, gameBytes);
        return true;
    }
    uint64_t mappedSize = (uint64_t(level.depth) - 1) * mapped.DepthPitch +
                          (level.pitch.blockRows - 1) * mapped.RowPitch + level.pitch.rowBytes;
    ReplyEnvelope envelope = MakeEnvelope(0, record.resource, record.subresource);
    envelope.updatedUnits = envelope.dataSize = static_cast<uint32_t>(gameBytes);
    SendReply(buffer, envelope, gameBytes, [&](ReplyEnvelope&, std::span<std::byte> payload) {
        std::fill(payload.begin(), payload.end(), std::byte{0});
        CopyLevelRows(payload.data(), payload.size(), level.pitch.rowPitch, level.pitch.depthPitch,
                      static_cast<const std::byte*>(mapped.pData), mappedSize, mapped.RowPitch, mapped.DepthPitch,
                      level.pitch.rowBytes, level.pitch.blockRows, level.depth);
        return payload.size();
    });
    device->Unmap(resource.Get(), record.subresource);
    return true;
}

bool QueryBegin(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    QueryBeginRecord record;
    if (!ReadRecord(command, record)) return true;
    QueryRecord* query = nullptr;
    ComPtr<ID3D11Query> object = OcclusionQuery(context, record.query, query);
    if (!object) return true;
    if (query->pending) {
        context.pendingQueries.erase(record.query);
        query->pending = false;
    }
    context.replayContext->Begin(object.Get());
    ++context.statistics.frameCounters[RenderStatistics::Queries];
    return true;
}

bool QueryEnd(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    QueryEndRecord record;
    if (!ReadRecord(command, record)) return true;
    QueryRecord* query = nullptr;
    ComPtr<ID3D11Query> object = OcclusionQuery(context, record.query, query);
    if (!object) return true;
    if (query->type == D3D11_QUERY_OCCLUSION) {
        query->pending = true;
        context.pendingQueries.insert(record.query);
    }
    context.replayContext->End(object.Get());
    return true;
}

bool QueryGetData(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer& buffer)
{
    QueryGetDataRecord record;
    if (!ReadRecord(command, record)) return true;
    QueryRecord* named = nullptr;
    OcclusionQuery(context, record.query, named);
    if (context.pendingQueries.empty()) return true;

    uint64_t retrieved = 0;
    bool replied = false;
    std::vector<Handle> ready;
    for (Handle handle : context.pendingQueries) {
        HandleEntry* entry = context.handles.Find(handle);
        ComPtr<ID3D11Query> query = context.handles.Lookup<ID3D11Query>(handle);
        if (!entry || !entry->query || !query) continue;
        entry->query->data.resize(query->GetDataSize());
        HRESULT result = context.replayContext->GetData(query.Get(), entry->query->data.data(),
                                                        static_cast<UINT>(entry->query->data.size()), 0);
        if (result != S_OK) continue;
        SendQueryReply(buffer, handle, *entry->query, false);
        entry->query->pending = false;
        ready.push_back(handle);
        replied = true;
        ++retrieved;
    }
    for (Handle handle : ready) context.pendingQueries.erase(handle);
    RenderStatistics& statistics = context.statistics;
    ++statistics.frameCounters[RenderStatistics::QueryBatches];
    statistics.frameCounters[RenderStatistics::QueriesRetrieved] += retrieved;
    statistics.frameCounters[RenderStatistics::QueryTries] += context.pendingQueries.size();

    if (record.force && retrieved == 0 && !context.pendingQueries.empty()) {
        Handle first = *context.pendingQueries.begin();
        HandleEntry* entry = context.handles.Find(first);
        ComPtr<ID3D11Query> query = context.handles.Lookup<ID3D11Query>(first);
        if (entry && entry->query && query) {
            entry->query->data.resize(query->GetDataSize());
            SendQueryReply(buffer, first, *entry->query, true);
            replied = true;
        }
    }
    if (replied) buffer.FlushOpenBlock(false);
    return true;
}

}  // namespace tevra::replay
