// The commands through which the game's data reaches resources (UpdateSubresource and the unmap of a write), the
// release of handles and the login. Buffer payloads are update codings against the shadow; texture payloads come in
// the game's own layout, rows rounded up to 128 bytes, and are copied row by row into the driver's.

#include "Common/Utility/CloudAssert.h"
#include "Compression/DecompressBC3.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/ReleaseRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Rendering/LocalRenderer/ReplayCommon.h"

#include <algorithm>

namespace tevra::replay {

namespace {

constexpr uint32_t Bc3Mode = static_cast<uint32_t>(CloudBufferCompressionMode::DXT5);

D3D11_RESOURCE_DIMENSION DimensionOf(ID3D11Resource* resource)
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    return dimension;
}

// The shadow of a buffer entry, made of byteWidth bytes when it has none yet.
CloudBufferCompression* EnsureShadow(HandleEntry& entry, uint32_t byteWidth)
{
    if (!entry.shadow) {
        if (byteWidth == 0) {
            CLOUD_ASSERT_NONTERMINATING(L"");
            return nullptr;
        }
        auto shadow = std::make_unique<CloudBufferCompression>();
        if (!shadow->Initialize(byteWidth)) return nullptr;
        entry.shadow = std::move(shadow);
        entry.kind = HandleKind::Buffer;
    }
    return entry.shadow.get();
}

// The bytes a texture update of box (or the whole level) reads from a payload with these pitches.
uint64_t TextureUpdateBytes(const LevelGeometry& level, const D3D11_BOX* box, uint64_t rowPitch, uint64_t depthPitch)
{
    uint32_t width = box ? box->right - box->left : level.width;
    uint32_t height = box ? box->bottom - box->top : level.height;
    uint32_t depth = box ? box->back - box->front : level.depth;
    TexturePitch pitch = ComputeTexturePitch(level.format, width, height);
    if (width == 0 || height == 0 || depth == 0) return 0;
    return (uint64_t(depth) - 1) * depthPitch + (pitch.blockRows - 1) * rowPitch + pitch.rowBytes;
}

bool BoxInside(const D3D11_BOX& box, const LevelGeometry& level)
{
    return box.left <= box.right && box.top <= box.bottom && box.front <= box.back && box.right <= level.width &&
           box.bottom <= level.height && box.back <= level.depth;
}

}  // namespace

bool UpdateSubresource(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    UpdateSubresourceRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Resource> resource = context.handles.Lookup<ID3D11Resource>(record.resource);
    HandleEntry* entry = context.handles.Find(record.resource);
    if (!resource || !entry) return true;
    std::span<const std::byte> payload = command.PayloadAfter(sizeof(record));
    const RecordBox& b = record.dstBox;
    bool hasBox = b.left || b.top || b.front || b.right || b.bottom || b.back;
    D3D11_BOX box = {b.left, b.top, b.front, b.right, b.bottom, b.back};
    ID3D11DeviceContext* device = context.replayContext;

    switch (DimensionOf(resource.Get())) {
    case D3D11_RESOURCE_DIMENSION_BUFFER: {
        CloudBufferCompression* shadow = EnsureShadow(*entry, record.byteWidth);
        ComPtr<ID3D11Buffer> buffer;
        if (!shadow || FAILED(resource.As(&buffer))) return true;
        D3D11_BUFFER_DESC desc;
        buffer->GetDesc(&desc);
        uint32_t size = shadow->Size();
        uint32_t left = hasBox ? b.left : 0;
        uint32_t right = hasBox ? b.right : size;
        if (left > right || right > size) return true;  // the range leaves the shadow
        if (desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
            // A constant buffer is rewritten whole from the start of its shadow, whatever box the update had.
            if (size < desc.ByteWidth) return true;
            if (shadow->Decompress(record.mode, left, record.count, payload)) {
                device->UpdateSubresource(buffer.Get(), record.dstSubresource, nullptr, shadow->Shadow(),
                                          record.rowPitch, 0);
            }
        } else {
            if (!shadow->IsValid()) shadow->Clear(size);
            uint8_t* data = shadow->Decompress(record.mode, left, record.count, payload);
            D3D11_BOX range = {left, 0, 0, right, 1, 1};
            if (data) device->UpdateSubresource(buffer.Get(), record.dstSubresource, &range, data, 0, 0);
        }
        CopyInBoundCasts(context, resource.Get());
        return true;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D: {
        LevelGeometry level;
        if (!GetLevelGeometry(resource.Get(), record.dstSubresource, level)) return true;
        if (hasBox && !BoxInside(box, level)) return true;
        CopyBackBoundCasts(context, resource.Get());
        if (record.mode == Bc3Mode && level.depth == 1) {
            uint32_t width = hasBox ? box.right - box.left : level.width;
            uint32_t height = hasBox ? box.bottom - box.top : level.height;
            uint64_t pixels = uint64_t(width) * height;
            if (pixels == 0 || record.count < pixels * 4) return true;  // the decoded image must fill the update
            std::vector<uint32_t> decoded(static_cast<size_t>(pixels));
            if (!DecompressBC3(decoded, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width),
                               payload)) {
                return true;
            }
            device->UpdateSubresource(resource.Get(), record.dstSubresource, hasBox ? &box : nullptr, decoded.data(),
                                      width * 4, 0);
        } else {
            if (payload.size() < TextureUpdateBytes(level, hasBox ? &box : nullptr, record.rowPitch, record.depthPitch))
                return true;
            device->UpdateSubresource(resource.Get(), record.dstSubresource, hasBox ? &box : nullptr, payload.data(),
                                      record.rowPitch, record.depthPitch);
        }
        CopyInBoundCasts(context, resource.Get());
        return true;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
    default:
        CLOUD_ASSERT_NONTERMINATING(L"");
        return true;
    }
}

bool Unmap(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    UnmapRecord record;
    if (!ReadRecord(command, record)) return true;
    if (record.mapType == D3D11_MAP_READ) CLOUD_ASSERT_NONTERMINATING(L"");
    ComPtr<ID3D11Resource> resource = context.handles.Lookup<ID3D11Resource>(record.resource);
    HandleEntry* entry = context.handles.Find(record.resource);
    if (!resource || !entry) return true;
    std::span<const std::byte> payload = command.PayloadAfter(sizeof(record));
    D3D11_RESOURCE_DIMENSION dimension = DimensionOf(resource.Get());

    // Everything that can refuse the data is checked before the map, so that a skipped command maps nothing.
    LevelGeometry level;
    ComPtr<ID3D11Buffer> buffer;
    D3D11_BUFFER_DESC bufferDesc = {};
    CloudBufferCompression* shadow = nullptr;
    switch (dimension) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        shadow = entry->shadow.get();
        if (!shadow || !shadow->HasShadow() || FAILED(resource.As(&buffer))) {
            CLOUD_ASSERT_NONTERMINATING(L"");
            return true;
        }
        buffer->GetDesc(&bufferDesc);
        if (shadow->Size() > bufferDesc.ByteWidth || record.offset > shadow->Size() ||
            record.length > shadow->Size() - record.offset) {
            return true;
        }
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        if (!GetLevelGeometry(resource.Get(), record.subresource, level)) return true;
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
    default:
        CLOUD_ASSERT_NONTERMINATING(L"");
        return true;
    }

    ID3D11DeviceContext* device = context.replayContext;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    HRESULT result =
        device->Map(resource.Get(), record.subresource, static_cast<D3D11_MAP>(record.mapType), 0, &mapped);
    if (FAILED(result) || !mapped.pData) {
        CLOUD_ASSERT_NONTERMINATING(L"");
        return true;
    }
    auto* destination = static_cast<std::byte*>(mapped.pData);
    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        bool applied = record.count == 0 || shadow->Decompress(record.mode, record.offset, record.count, payload);
        if (applied && record.mapType == D3D11_MAP_WRITE_NO_OVERWRITE) {
            std::memcpy(destination + record.offset, shadow->Shadow() + record.offset, record.length);
        } else if (applied) {
            std::memcpy(destination, shadow->Shadow(), shadow->Size());
        }
    } else {
        // The mapping holds the level in the driver's layout.
        uint64_t mappedSize = (uint64_t(level.depth) - 1) * mapped.DepthPitch +
                              (level.pitch.blockRows - 1) * mapped.RowPitch + level.pitch.rowBytes;
        if (record.mode == Bc3Mode && dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D && mapped.RowPitch % 4 == 0) {
            std::span<uint32_t> pixels(static_cast<uint32_t*>(mapped.pData), static_cast<size_t>(mappedSize / 4));
            DecompressBC3(pixels, static_cast<int>(level.width), static_cast<int>(level.height),
                          static_cast<int>(mapped.RowPitch / 4), payload);
        } else if (record.mode != Bc3Mode) {
            CopyLevelRows(destination, mappedSize, mapped.RowPitch, mapped.DepthPitch, payload.data(), payload.size(),
                          level.pitch.rowPitch, level.pitch.depthPitch, level.pitch.rowBytes, level.pitch.blockRows,
                          level.depth);
        }
    }
    device->Unmap(resource.Get(), record.subresource);
    CopyInBoundCasts(context, resource.Get());
    return true;
}

namespace {

void ReleaseHandle(LocalRenderContext& context, Handle handle)
{
    // A cast view released while bound gives its drawing back first and leaves its slot.
    for (Handle& bound : context.boundRenderTargets) {
        if (bound != handle) continue;
        HandleEntry* entry = context.handles.Find(handle);
        if (entry && entry->castCopy) {
            context.replayContext->CopyResource(entry->castCopy->resource.Get(), entry->castCopy->copy.Get());
        }
        bound = NoHandle;
    }
    context.handles.Remove(handle, context.pendingQueries, context.releasesThisFrame);
}

}  // namespace

bool Release(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    ReleaseRecord record;
    if (!ReadRecord(command, record) || ReleaseRecord::SizeFor(record.count) > command.bytes.size()) return true;
    for (uint32_t i = 0; i < record.count; ++i) {
        Handle handle = 0;
        ReadArray(command, sizeof(record) + 4ull * i, 1, &handle);
        ReleaseHandle(context, handle);
    }
    return true;
}

bool QueryRelease(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    QueryReleaseRecord record;
    if (ReadRecord(command, record)) ReleaseHandle(context, record.query);
    return true;
}

bool ClientLogin(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    ClientLoginRecord record;
    if (!ReadRecord(command, record)) return false;
    size_t length = strnlen(record.userId, sizeof(record.userId));
    if (length < UserCloudId::MinLength || length > UserCloudId::MaxLength) {
        TEVRA_LOG_ERROR(LocalRenderContext::Log, L"Refused login with a user id of %u characters",
                        static_cast<unsigned>(length));
        return false;
    }
    context.SetUserId(UserCloudId(record.userId));
    return true;
}

}  // namespace tevra::replay
