/*
 * Replays a recorded list by writing each record again through a ContextRecord. ReplayRecord reads
 * the id, ReplayChannel picks the channel, and ReEmit copies the body unchanged, except for buffer
 * updates, which ReplayBufferUpdate encodes anew. Buffer copies also move the shadow bytes before
 * their record goes out. Updates are coded against the shadow that earlier records have left, so
 * the records must be handled in the order in which they were recorded.
 */
#include "Rendering/Stages/ReplayCommandList.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/Records/DrawRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"
#include "Rendering/Stages/ContextBufferCopies.h"
#include "Rendering/Stages/ContextBufferUpdate.h"
#include "Rendering/Stages/ContextObjects.h"
#include "Rendering/Stages/ContextRecord.h"
#include "Rendering/Stages/StageReferences.h"

#include <d3d11.h>

#include <cstring>
#include <optional>

namespace tevra {

namespace {

// The channel each replayable record goes on; none for the ids that a list never carries back.
constexpr std::optional<CommandChannel> ReplayChannel(uint32_t fid)
{
    // The first match wins, so an id that is named singly has to be tested before a range that may
    // contain it.
    if (fid == FID_CloudSubresourceData) return CommandChannel::InitialData;
    if (fid >= 1 && fid <= FID_CloudSwapChainBuffersCreated) return CommandChannel::Creation;
    if (fid == FID_CloudRelease) return CommandChannel::Release;
    if (fid == FID_CloudGpuUpdate) return CommandChannel::Reply;
    if (fid == FID_CloudClientLogin || fid == FID_CloudMeasure) return CommandChannel::Session;
    // Refused ahead of the Context range below, so that they stay refused even where that range
    // spans them.
    if (fid == FID_CloudDeviceContextGetData || fid == FID_CloudQueryRelease ||
        fid == FID_CloudControlClientDeviceSetting) {
        return std::nullopt;
    }
    if (fid >= FID_CloudClearRenderTargetView && fid <= FID_CloudValidateResource) return CommandChannel::Context;
    return std::nullopt;
}

uint32_t U32At(const std::byte* record, uint64_t offset)
{
    // Copied rather than read through a cast pointer, since a record's bytes need not be aligned
    // for that. The caller must know that four bytes follow the offset.
    uint32_t value = 0;
    std::memcpy(&value, record + offset, 4);
    return value;
}

// The resource of a handle that a record names; null for anything that is not a live resource.
ID3D11Resource* ResourceOfHandle(uint32_t handle)
{
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    CloudProxyBase* head = table && handle != OutsideTableHandle ? table->LiveHead(handle) : nullptr;
    if (!head) return nullptr;
    auto type = static_cast<CloudProxyType>(head->type);
    // Views, shaders and other objects have handles too. Only these four types are ID3D11Resource
    // objects, and the cast below relies on this test.
    if (type != CloudProxyType::Buffer && type != CloudProxyType::Texture1D && type != CloudProxyType::Texture2D &&
        type != CloudProxyType::Texture3D) {
        return nullptr;
    }
    return reinterpret_cast<ID3D11Resource*>(ObjectOfHandle(handle));
}

void ReEmit(uint32_t fid, CommandChannel channel, const std::byte* record, uint64_t size, bool fileCache, bool update)
{
    ContextRecord command(static_cast<CommandFid>(fid), channel, size);
    if (!command.Ok()) return;
    // The recorded header is skipped, because the new ContextRecord has its own; everything behind
    // it is copied as it is.
    command.Write(sizeof(CommandHeader), record + sizeof(CommandHeader), size - sizeof(CommandHeader));
    if (!fileCache) return;
    // The template argument names the record's layout, so it has to match the id that is being
    // sent.
    if (update) {
        command.EndWithFileCache<UpdateSubresourceRecord>(true);
    } else {
        command.EndWithFileCache<UnmapRecord>(true);
    }
}

// A recorded update of a buffer carries the raw bytes of the call; they are coded against the shadow now.
void ReplayBufferUpdate(uint32_t fid, const std::byte* record, uint64_t size, ID3D11Resource* resource)
{
    bool update = fid == FID_CloudUpdateSubresource;
    uint64_t fixedSize = update ? sizeof(UpdateSubresourceRecord) : sizeof(UnmapRecord);
    uint32_t length = U32At(record, update ? offsetof(UpdateSubresourceRecord, count) : offsetof(UnmapRecord, count));
    uint32_t offset = 0;
    if (update) {
        RecordBox box{};
        std::memcpy(&box, record + offsetof(UpdateSubresourceRecord, dstBox), sizeof(box));
        // A box of zeros stands for no box, and the update then starts at byte 0. For a buffer
        // only left matters: a box from 256 to 320 gives offset 256, while the length comes from
        // count.
        if (box.left || box.top || box.front || box.right || box.bottom || box.back) offset = box.left;
    }
    D3D11BufferProxyData* buffer = BufferDataOf(resource);
    // The sums are made in 64 bits. In 32 bits an offset of 0xFFFFFFF0 and a length of 0x20 would
    // wrap to 0x10 and pass as fitting.
    if (!buffer || fixedSize + length > size || uint64_t(offset) + length > buffer->desc.ByteWidth) {
        CLOUD_ASSERT_NONTERMINATING(L"A recorded buffer update does not fit its buffer; it is not replayed.");
        return;
    }
    buffer->shadow.Initialize(buffer->desc.ByteWidth);  // outside the buffer's lock, as its faults are reported
    // The encoded size is not known yet, so room is reserved for BufferUpdateRoom(length) and the
    // surplus is given back by Shrink at the end.
    ContextRecord command(static_cast<CommandFid>(fid), CommandChannel::Context, fixedSize + BufferUpdateRoom(length));
    if (!command.Ok()) return;
    EncodedBufferUpdate encoded;
    // Unlike the immediate context's discarding Unmap, a replayed one that changes nothing is not sent at all.
    if (!EncodeBufferUpdate(*buffer, offset, record + fixedSize, length, command.Bytes() + fixedSize, false, encoded)) {
        // The record is already open at this point and has to be withdrawn, or an unfilled command
        // would remain.
        command.Cancel();
        return;
    }
    // The recorded fields go in first and mode and count are overwritten after; the other way
    // round, the values of the raw call would replace those of the encoded payload.
    command.Write(sizeof(CommandHeader), record + sizeof(CommandHeader), fixedSize - sizeof(CommandHeader));
    command.PutU32(update ? offsetof(UpdateSubresourceRecord, mode) : offsetof(UnmapRecord, mode), encoded.mode);
    command.PutU32(update ? offsetof(UpdateSubresourceRecord, count) : offsetof(UnmapRecord, count), encoded.count);
    command.Shrink(fixedSize + encoded.payloadSize);
}

void ReplayRecord(const std::byte* record, uint64_t size)
{
    // The id is the low seven bits of the record's second word; the higher bits are masked off
    // before any comparison.
    uint32_t fid = U32At(record, 4) & 0x7F;
    std::optional<CommandChannel> channel = ReplayChannel(fid);
    if (!channel) {
        CLOUD_ASSERT_NONTERMINATING(L"A command list holds a record (id %u) that cannot be replayed.", fid);
        return;
    }
    switch (fid) {
    case FID_CloudUpdateSubresource:
    case FID_CloudDeviceContextUnmap: {
        // Both record types keep the resource's handle at byte 12, which lets them share this
        // case.
        ID3D11Resource* resource = ResourceOfHandle(U32At(record, 12));
        D3D11_RESOURCE_DIMENSION dimension = DimensionOf(resource);
        if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
            ReplayBufferUpdate(fid, record, size, resource);
        } else {
            // Only 2D textures end with the file cache; updates of other textures are sent as
            // plain copies of their records.
            ReEmit(fid, *channel, record, size, dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D,
                   fid == FID_CloudUpdateSubresource);
        }
        return;
    }
    case FID_CloudCopyResource: {
        ID3D11Resource* source = ResourceOfHandle(U32At(record, offsetof(CopyResourceRecord, srcResource)));
        ID3D11Resource* destination = ResourceOfHandle(U32At(record, offsetof(CopyResourceRecord, dstResource)));
        // Moves the shadow now, since the deferred context left that out when it recorded the
        // copy. The record itself follows through ReEmit after the switch.
        if (DimensionOf(source) == D3D11_RESOURCE_DIMENSION_BUFFER) CopyBufferShadow(destination, source);
        break;
    }
    case FID_CloudCopySubresourceRegion: {
        CopySubresourceRegionRecord copy{};
        std::memcpy(&copy, record, sizeof(copy));
        ID3D11Resource* source = ResourceOfHandle(copy.srcResource);
        ID3D11Resource* destination = ResourceOfHandle(copy.dstResource);
        if (DimensionOf(source) == D3D11_RESOURCE_DIMENSION_BUFFER) {
            const RecordBox& b = copy.srcBox;
            // The same reading as for updates: six zeros mean that the call had no box, and the
            // shadow copy then gets a null pointer.
            bool hasBox = b.left || b.top || b.front || b.right || b.bottom || b.back;
            D3D11_BOX box{b.left, b.top, b.front, b.right, b.bottom, b.back};
            CopyBufferShadowRegion(destination, copy.dstX, source, hasBox ? &box : nullptr);
        }
        break;
    }
    default:
        break;
    }
    ReEmit(fid, *channel, record, size, false, false);
}

}  // namespace

// A record that cannot be replayed is reported and skipped, and the ones after it still run.
void ReplayCommandList(const CloudRecordList& records)
{
    records.ForEach(ReplayRecord);
}

}  // namespace tevra
