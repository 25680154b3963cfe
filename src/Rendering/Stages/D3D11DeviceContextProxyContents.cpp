// The context's Map, Unmap and UpdateSubresource, through which resource contents move. Buffers travel as updates
// coded against the game's shadow; textures as raw rows in the shadow's own layout, or as BC3 when large enough.
// A map for reading waits for the renderer's answer.

#include "Common/Utility/CloudAssert.h"
#include "Compression/CompressBC3.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/DXGI/DxgiFormatInfo.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture2DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture3DProxy.h"
#include "Rendering/Stages/ContextBufferUpdate.h"
#include "Rendering/Stages/ContextObjects.h"
#include "Rendering/Stages/ContextRecord.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

namespace tevra {

namespace {

using Context = D3D11DeviceContextProxyData;

// Large dynamic buffers hand out a write-watched region, so that Unmap compares only the pages the game wrote.
constexpr uint32_t WatchedBufferMinimum = 8193;
// Capacity of the address array for GetWriteWatch. With 4 KiB pages it covers 64 MiB of written
// pages and takes 128 KiB of pointers in a 64-bit process; past that, WrittenRange reports the
// whole buffer.
constexpr ULONG_PTR MaxWatchedPages = 16384;
// The mode word of an update that carries raw texture rows, as the renderer reads that record.
constexpr uint32_t RawTextureUpdateMode = 4;

// True for the modes that let the game see present contents, and so need a ReadBack first. The
// write, discard and no-overwrite modes give false.
bool IsRead(uint32_t mapType)
{
    return mapType == D3D11_MAP_READ || mapType == D3D11_MAP_READ_WRITE;
}

// The test that the reply pump calls back. Its argument must be the address of the pending lock
// itself, as the cast cannot check it, and the condition must remain the opposite of the loop's in
// ReadBack.
bool PendingAnswered(const void* pending)
{
    return static_cast<const threading::EventSpinLock*>(pending)->Count() <= 0;
}

// Asks the renderer for the resource's contents and pumps replies until its side data has stored them. The count
// is raised before the request leaves, so a reply can never arrive before anyone waits for it.
void ReadBack(Context& context, uint32_t contextHandle, ID3D11Resource* resource, CloudProxyData& data,
              uint32_t mapType, uint32_t subresource)
{
    data.pending.Raise();
    {
        // The inner scope ends the record before the flush that follows, so the complete request
        // leaves with it. Waiting with the record still open would be waiting for an answer to a
        // request not yet sent.
        ContextRecord record(context, FID_CloudDeviceContextMap, sizeof(MapRecord));
        MapRecord fixed{};
        fixed.context = contextHandle;
        fixed.resource = record.Name(resource);
        fixed.mapType = mapType;
        fixed.subresource = subresource;
        record.WriteRecord(fixed);
    }
    // Without a session no reply can come and the count would never fall, so the process ends here
    // rather than hang in the loop below.
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
    // The pump tests the count again once it holds its lock, so a reply taken by another thread meanwhile cannot
    // leave this one waiting; a session that ends meanwhile ends the process inside the pump.
    while (data.pending.Count() > 0) ReceiveProxyReplies(true, PendingAnswered, &data.pending);
}

void ReleaseWatchRegion(void* region)
{
    // MEM_RELEASE demands a size of 0 and the base address that VirtualAlloc returned; it then
    // frees the entire reservation.
    VirtualFree(region, 0, MEM_RELEASE);
}

// The write-watched region of a large dynamic buffer, made on its first map. Each map starts it from the shadow,
// so that a page the game writes whole never carries bytes that the buffer no longer holds.
void* BeginWatchedMap(CloudBufferCompression& shadow, uint32_t size)
{
    // The region stays attached to the shadow between maps, so the allocation is made once per
    // buffer. It is never resized, which holds because a buffer's ByteWidth is fixed.
    auto* region = static_cast<uint8_t*>(shadow.WatchRegion());
    if (!region) {
        // Write watching can only be requested when the pages are reserved. Without the flag
        // GetWriteWatch would fail on the region, and each Unmap would fall back to the full size.
        region = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE | MEM_WRITE_WATCH, PAGE_READWRITE));
        if (!region) return nullptr;
        shadow.AttachWatchRegion(region, ReleaseWatchRegion);
    }
    // Comparing first avoids rewriting a region that already matches. New pages are zero, so a
    // first map copies unless the shadow is all zeros too.
    if (std::memcmp(region, shadow.Shadow(), size) != 0) std::memcpy(region, shadow.Shadow(), size);
    // Must follow the copy: the copy's own writes are watched as well, and left in place they
    // would make the whole buffer look written by the game.
    ResetWriteWatch(region, size);
    return region;
}

// The span of pages written since the map: offset and length inside the buffer; the whole buffer when the system
// cannot tell.
void WrittenRange(Context& context, void* region, uint32_t size, uint32_t& offset, uint32_t& length)
{
    // The whole buffer is the answer until something better is known, so each early return below
    // except the one for no writes sends too much rather than too little.
    offset = 0;
    length = size;
    if (!context.watchAddresses) {
        context.watchAddresses.reset(new (std::nothrow) void*[MaxWatchedPages]);
        if (!context.watchAddresses) return;
    }
    // Passed both ways: the array's capacity going in, the number of addresses stored coming out.
    ULONG_PTR count = MaxWatchedPages;
    ULONG granularity = 0;
    // The flag clears the watch in the same step as reading it. A full array may mean that more
    // pages were written than fit, so a count equal to the capacity is treated like a failure.
    if (GetWriteWatch(WRITE_WATCH_FLAG_RESET, region, size, context.watchAddresses.get(), &count, &granularity) != 0 ||
        count >= MaxWatchedPages) {
        return;
    }
    // Nothing was written. The caller goes on with an empty span at offset 0.
    if (count == 0) {
        length = 0;
        return;
    }
    auto base = reinterpret_cast<uintptr_t>(region);
    uintptr_t lowest = UINTPTR_MAX;
    uintptr_t highest = 0;
    // Folds the pages into one span, including untouched pages in between. With 4096-byte pages at
    // 4096 and 20480 from the base, highest becomes 24576, giving offset 4096 and length 20480.
    for (ULONG_PTR i = 0; i < count; ++i) {
        auto page = reinterpret_cast<uintptr_t>(context.watchAddresses[i]);
        lowest = std::min(lowest, page);
        highest = std::max(highest, page + granularity);
    }
    if (lowest >= highest || lowest < base) return;
    // The last page can reach past the buffer, so both values are cut to its size. For 10000 bytes
    // with only the page at 8192 written, the length is 1808 and not 4096.
    offset = static_cast<uint32_t>(std::min<uintptr_t>(lowest - base, size));
    length = static_cast<uint32_t>(std::min<uintptr_t>(highest - lowest, size - offset));
}

// A deferred context maps a private block; the immediate one maps the shadow or, for large dynamic
// buffers, the watched region. The state that UnmapBuffer relies on is set only once memory is
// available, and mapped is not touched on failure.
HRESULT MapBuffer(Context& context, uint32_t contextHandle, ID3D11Resource* resource, UINT subresource,
                  D3D11_MAP mapType, UINT mapFlags, D3D11_MAPPED_SUBRESOURCE* mapped)
{
    D3D11BufferProxyData* buffer = BufferDataOf(resource);
    if (!buffer || subresource != 0) return E_INVALIDARG;
    uint32_t size = buffer->desc.ByteWidth;
    if (!context.immediate) {
        // The game writes into a block of this context's own, which the Unmap record carries whole.
        DeferredMap* entry = nullptr;
        // Inserting into the map can throw, and an exception must not leave through a COM method,
        // so it becomes E_OUTOFMEMORY.
        try {
            entry = &context.deferredMaps[{resource, subresource}];
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // A block of the right size is used again. The size is noted only after the allocation
        // succeeded, so a failed attempt is repeated by the next map.
        if (entry->size != size || !entry->block.Data()) {
            if (!entry->block.Allocate(size)) return E_OUTOFMEMORY;
            entry->size = size;
            // Unmap sends the block in full, so bytes that the game leaves alone must have a
            // defined value and not whatever the allocation contained.
            std::memset(entry->block.Data(), 0, size);
        } else if (mapType == D3D11_MAP_WRITE_DISCARD) {
            // A discard drops what earlier maps left in the block. The other modes keep it,
            // because a no-overwrite map relies on earlier writes travelling along again.
            std::memset(entry->block.Data(), 0, size);
        }
        entry->resource = resource;
        entry->mapType = static_cast<uint32_t>(mapType);
        entry->mapFlags = mapFlags;
        // Entries outlive their maps, so finding one is not enough for UnmapBuffer: this flag
        // tells an open map from a kept block.
        entry->open = true;
        *mapped = {entry->block.Data(), size, size};
        return S_OK;
    }
    // The answer has to be stored before the game gets its pointer. Modes that only write skip
    // this round trip.
    if (IsRead(static_cast<uint32_t>(mapType))) {
        ReadBack(context, contextHandle, resource, *buffer, static_cast<uint32_t>(mapType), 0);
    }
    if (!buffer->shadow.Initialize(size)) return E_OUTOFMEMORY;
    void* memory = nullptr;
    // A dynamic buffer of 8192 bytes still takes the plain path, and one of 8193 is watched. With
    // 4 KiB pages the latter spans three pages, so leaving some out begins to pay.
    if (buffer->desc.Usage != D3D11_USAGE_DYNAMIC || size < WatchedBufferMinimum) {
        buffer->writeWatch = false;
        memory = buffer->shadow.BeginMap(static_cast<uint32_t>(mapType));
    } else {
        // Tells UnmapBuffer which memory the game was given. Both branches set it, since the flag
        // of an earlier map would otherwise decide.
        buffer->writeWatch = true;
        memory = BeginWatchedMap(buffer->shadow, size);
    }
    if (!memory) return E_OUTOFMEMORY;
    buffer->mapType = static_cast<int32_t>(mapType);
    *mapped = {memory, size, size};
    return S_OK;
}

// Returns the shadow's memory with the shadow's own pitches, which the game has to use to step
// through rows and slices. A deferred context gets the same memory but never waits for the
// renderer.
HRESULT MapTexture(Context& context, uint32_t contextHandle, ID3D11Resource* resource, D3D11TextureProxyData* data,
                   bool staging2D, UINT subresource, D3D11_MAP mapType, D3D11_MAPPED_SUBRESOURCE* mapped)
{
    TextureSubresource* entry = data ? data->Subresource(subresource) : nullptr;
    if (!entry || !entry->memory.Data()) return E_INVALIDARG;
    uint32_t type = static_cast<uint32_t>(mapType);
    // Unmap sends the whole subresource, so a staging texture mapped for writing needs its present
    // contents first; otherwise parts the game does not write would overwrite the renderer's with
    // old bytes. The request asks for read-write in that case.
    if (context.immediate && (IsRead(type) || (staging2D && mapType == D3D11_MAP_WRITE))) {
        ReadBack(context, contextHandle, resource, *data, IsRead(type) ? type : uint32_t(D3D11_MAP_READ_WRITE),
                 subresource);
    }
    // Keeps the game's own mode, not the one the request may have used. Unmap reads it to decide
    // whether anything is sent.
    entry->mapType = static_cast<int32_t>(mapType);
    *mapped = {entry->memory.Data(), static_cast<UINT>(entry->rowPitch), static_cast<UINT>(entry->depthPitch)};
    return S_OK;
}

// Updates accept the X8 format and unmaps do not, so a B8G8R8X8 texture can travel coded by one
// path and raw by the other. The sRGB and typeless relatives are not matched by either.
bool IsBC3Format(uint32_t format, bool withX8)
{
    return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM ||
           (withX8 && format == DXGI_FORMAT_B8G8R8X8_UNORM);
}

// The closing record of a texture map: the subresource's shadow as it lies, or its BC3 coding for large 32-bit
// textures of one level whose rows make whole blocks (and zeros behind it up to a quarter of the shadow).
void SendTextureUnmap(ContextRecord& record, uint32_t contextHandle, ID3D11Resource* resource,
                      TextureSubresource& entry, uint32_t subresource, bool bc3, uint64_t payload)
{
    UnmapRecord fixed{};
    fixed.context = contextHandle;
    fixed.resource = record.Name(resource);
    fixed.mapType = static_cast<uint32_t>(entry.mapType);
    fixed.subresource = subresource;
    // length is the size of the shadow and count the bytes that follow the record. A tightly
    // packed 512 by 512 texture in BC3 gives 1048576 and 262144; sent raw, the two are equal.
    fixed.length = static_cast<uint32_t>(entry.size);
    fixed.count = static_cast<uint32_t>(payload);
    std::byte* out = record.Bytes() + sizeof(UnmapRecord);
    if (bc3) {
        fixed.mode = static_cast<uint32_t>(CloudBufferCompressionMode::DXT5);
        uint32_t written = 0;
        CompressBC3(std::span<const std::byte>(reinterpret_cast<const std::byte*>(entry.memory.Data()), entry.size),
                    entry.rowPitch, std::span<std::byte>(out, payload), static_cast<int32_t>(entry.width),
                    static_cast<int32_t>(entry.height), &written);
        // count announces the full payload, so room the coder left unused is cleared instead of
        // sending leftover bytes.
        if (written < payload) std::memset(out + written, 0, payload - written);
    } else {
        std::memcpy(out, entry.memory.Data(), payload);
    }
    record.WriteRecord(fixed);
}

void UnmapBuffer(Context& context, uint32_t contextHandle, ID3D11Resource* resource, UINT subresource)
{
    D3D11BufferProxyData* buffer = BufferDataOf(resource);
    if (!buffer) return;
    uint32_t size = buffer->desc.ByteWidth;
    if (!context.immediate) {
        // Looks up without inserting, so an Unmap that no Map preceded leaves no empty entry
        // behind.
        auto found = context.deferredMaps.find({resource, subresource});
        if (found == context.deferredMaps.end() || !found->second.open) return;
        DeferredMap& entry = found->second;
        entry.open = false;  // the block stays, for a later map that does not overwrite
        ContextRecord record(context, FID_CloudDeviceContextUnmap, UnmapRecord::SizeFor(size));
        if (!record.Ok()) return;
        UnmapRecord fixed{};
        fixed.context = contextHandle;
        fixed.resource = record.Name(resource);
        fixed.mapType = entry.mapType;
        fixed.length = fixed.count = size;
        record.WriteRecord(fixed);
        record.Write(sizeof(UnmapRecord), entry.block.Data(), size);
        return;
    }
    // The mode is taken and cleared before any early return, so a second Unmap finds NotMapped and
    // sends nothing.
    int32_t mapType = buffer->mapType;
    buffer->mapType = NotMapped;
    if (mapType == NotMapped || mapType == D3D11_MAP_READ) return;
    const uint8_t* bytes =
        buffer->writeWatch ? static_cast<uint8_t*>(buffer->shadow.WatchRegion()) : buffer->shadow.MappedForWriting();
    if (!bytes) return;
    uint32_t offset = 0;
    uint32_t length = size;
    // Has to run before the record begins, because the length decides how much room is reserved.
    if (buffer->writeWatch) WrittenRange(context, buffer->shadow.WatchRegion(), size, offset, length);

    ContextRecord record(context, FID_CloudDeviceContextUnmap, sizeof(UnmapRecord) + BufferUpdateRoom(length));
    if (!record.Ok()) {
        buffer->shadowDiverged = true;  // too large to travel: the renderer's buffer no longer follows the shadow
        return;
    }
    EncodedBufferUpdate encoded;
    // The bytes are coded directly into the record behind its fixed part, which is written
    // afterwards, when mode and count are known. Source and offset are moved together, so the
    // shadow is compared at the place the game wrote.
    if (!EncodeBufferUpdate(*buffer, offset, bytes + offset, length, record.Bytes() + sizeof(UnmapRecord),
                            mapType == D3D11_MAP_WRITE_DISCARD, encoded)) {
        // Gives back the reserved record, whose fixed part has not been written yet.
        record.Cancel();
        return;
    }
    UnmapRecord fixed{};
    fixed.context = contextHandle;
    fixed.resource = record.Name(resource);
    fixed.mapType = static_cast<uint32_t>(mapType);
    fixed.offset = offset;
    fixed.length = length;
    fixed.mode = encoded.mode;
    fixed.count = encoded.count;
    record.WriteRecord(fixed);
    // The room was reserved before the coded size was known; this cuts the record to what the
    // coding used.
    record.Shrink(sizeof(UnmapRecord) + uint64_t(encoded.payloadSize));
}

// The rows of an update's payload: the box (or the whole subresource) in whole blocks of the format.
struct UpdateGeometry {
    // Sizes are in bytes and describe packed rows without the caller's padding, while width and
    // height stay in texels for the BC3 coder. blockRows counts rows of blocks, which for a 4 by 4
    // block format is a quarter of the height, rounded up.
    uint64_t rowLength = 0;
    uint64_t blockRows = 0;
    uint64_t depth = 1;
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Fails for an empty, reversed or overreaching box. A level of 10 by 6 texels with 8-byte blocks
// of 4 by 4 has 3 blocks per row and 2 block rows, so rowLength is 24 and size 48.
bool TextureUpdateGeometry(const DxgiFormatInfo& format, const TextureSubresource& entry, const D3D11_BOX* box,
                           UpdateGeometry& out)
{
    int64_t width = entry.width;
    int64_t height = entry.height;
    int64_t depth = entry.depth;
    if (box) {
        // Subtracted as signed 64-bit values, so that a reversed box turns negative and is refused
        // instead of wrapping to a huge width.
        width = int64_t(box->right) - box->left;
        height = int64_t(box->bottom) - box->top;
        depth = int64_t(box->back) - box->front;
        if (width < 1 || height < 1 || depth < 1) return false;
        // A box may reach into the last block of a compressed level, never beyond it.
        uint64_t blocksWide = (uint64_t(entry.width) + format.blockWidth - 1) / format.blockWidth * format.blockWidth;
        uint64_t blocksHigh =
            (uint64_t(entry.height) + format.blockHeight - 1) / format.blockHeight * format.blockHeight;
        // For a level 10 texels wide with 4-texel blocks the limit is 12, so a right edge of 12
        // passes and 13 does not. Depth is not rounded, as blocks are one slice deep.
        if (box->right > blocksWide || box->bottom > blocksHigh || box->back > entry.depth) return false;
    }
    out.width = static_cast<uint32_t>(width);
    out.height = static_cast<uint32_t>(height);
    out.rowLength = uint64_t(format.bytesPerBlock) * ((uint64_t(width) + format.blockWidth - 1) / format.blockWidth);
    out.blockRows = (uint64_t(height) + format.blockHeight - 1) / format.blockHeight;
    out.depth = uint64_t(depth);
    out.size = out.rowLength * out.blockRows * out.depth;
    return out.size > 0;
}

bool SquareTextureSlowdownFix()
{
    // Read once, on first use; a later change of the property has no effect in this process.
    static const bool fix = GetBoolProperty("Cloud.Performance.SquareTextureSlowdownFix", false);
    return fix;
}

// Fills the part common to buffer and texture updates. Without a box dstBox stays all zeros, and
// the payload is left to the caller.
void WriteUpdateFixed(ContextRecord& record, uint32_t contextHandle, ID3D11Resource* resource, UINT subresource,
                      const D3D11_BOX* box, uint32_t rowPitch, uint32_t depthPitch, uint32_t byteWidth, uint32_t mode,
                      uint32_t count)
{
    UpdateSubresourceRecord fixed{};
    fixed.context = contextHandle;
    fixed.resource = record.Name(resource);
    fixed.dstSubresource = subresource;
    fixed.rowPitch = rowPitch;
    fixed.depthPitch = depthPitch;
    fixed.byteWidth = byteWidth;
    if (box) fixed.dstBox = {box->left, box->top, box->front, box->right, box->bottom, box->back};
    fixed.mode = mode;
    fixed.count = count;
    record.WriteRecord(fixed);
}

void UpdateBuffer(Context& context, uint32_t contextHandle, ID3D11Resource* resource, UINT subresource,
                  const D3D11_BOX* box, const void* data, UINT rowPitch, UINT depthPitch)
{
    D3D11BufferProxyData* buffer = BufferDataOf(resource);
    if (!buffer) return;
    uint32_t width = buffer->desc.ByteWidth;
    uint32_t offset = box ? box->left : 0;
    // Must come before the subtraction below, which is unsigned and would wrap for a reversed box.
    if (box && (box->right <= box->left || box->right > width)) return;
    uint32_t length = box ? box->right - box->left : width;

    if (!context.immediate) {
        // Sent as raw bytes with mode 0: the list runs later, when the buffer may hold something
        // other than the shadow does now, so a coding against that shadow could not be relied on.
        ContextRecord record(context, FID_CloudUpdateSubresource, UpdateSubresourceRecord::SizeFor(length));
        if (!record.Ok()) return;
        WriteUpdateFixed(record, contextHandle, resource, subresource, box, rowPitch, depthPitch, width, 0, length);
        record.Write(sizeof(UpdateSubresourceRecord), data, length);
        return;
    }
    // The shadow is made before the record begins: a fault it reports must not be made under the buffer's lock.
    buffer->shadow.Initialize(width);
    ContextRecord record(context, FID_CloudUpdateSubresource,
                         sizeof(UpdateSubresourceRecord) + BufferUpdateRoom(length));
    if (!record.Ok()) return;
    EncodedBufferUpdate encoded;
    if (!EncodeBufferUpdate(*buffer, offset, data, length, record.Bytes() + sizeof(UpdateSubresourceRecord), false,
                            encoded)) {
        record.Cancel();
        return;
    }
    WriteUpdateFixed(record, contextHandle, resource, subresource, box, rowPitch, depthPitch, width, encoded.mode,
                     encoded.count);
    record.Shrink(sizeof(UpdateSubresourceRecord) + uint64_t(encoded.payloadSize));
}

// Copies the caller's rows packed, one row length apart, into out.
void PackRows(std::byte* out, const void* data, const UpdateGeometry& geometry, uint64_t rowPitch, uint64_t depthPitch)
{
    const auto* source = static_cast<const std::byte*>(data);
    uint64_t slice = geometry.rowLength * geometry.blockRows;
    // Rows that are already packed go in one copy. depthPitch matters only with more than one
    // slice, so a 2D caller may pass anything there.
    if (rowPitch == geometry.rowLength && (geometry.depth == 1 || depthPitch == slice)) {
        std::memcpy(out, source, geometry.size);
        return;
    }
    for (uint64_t z = 0; z < geometry.depth; ++z) {
        for (uint64_t row = 0; row < geometry.blockRows; ++row) {
            // Drops the padding: with rowLength 12 and rowPitch 16, row 1 is read at byte 16 and
            // written at byte 12.
            std::memcpy(out + z * slice + row * geometry.rowLength, source + z * depthPitch + row * rowPitch,
                        geometry.rowLength);
        }
    }
}

void UpdateTexture(Context& context, uint32_t contextHandle, ID3D11Resource* resource, UINT subresource,
                   const D3D11_BOX* box, const void* data, UINT rowPitch, UINT depthPitch, bool is3D)
{
    D3D11TextureProxyData* texture = is3D ? static_cast<D3D11TextureProxyData*>(Texture3DDataOf(resource))
                                          : static_cast<D3D11TextureProxyData*>(Texture2DDataOf(resource));
    const DxgiFormatInfo* format = texture ? FindDxgiFormatInfo(texture->format) : nullptr;
    TextureSubresource* entry = texture ? texture->Subresource(subresource) : nullptr;
    UpdateGeometry geometry;
    if (!format || !entry || !TextureUpdateGeometry(*format, *entry, box, geometry)) return;

    bool bc3 = false;
    if (!is3D) {
        const D3D11_TEXTURE2D_DESC& desc = static_cast<D3D11Texture2DProxyData*>(texture)->desc;
        // Only a whole, tightly packed, single-level texture qualifies. 1024 by 512 is coded and
        // 1024 by 256 is not; with the property set, 1024 by 1024 goes raw too.
        bc3 = !box && geometry.rowLength == rowPitch && desc.MipLevels == 1 && IsBC3Format(desc.Format, true) &&
              desc.Width % 4 == 0 && desc.Height >= 512 && desc.Height % 4 == 0 &&
              !(SquareTextureSlowdownFix() && desc.Height == desc.Width);
    }
    // BC3 stores the 64 bytes of a 4 by 4 block of 32-bit texels in 16, hence a quarter.
    uint64_t payload = bc3 ? geometry.size / 4 : geometry.size;
    ContextRecord record(context, FID_CloudUpdateSubresource, UpdateSubresourceRecord::SizeFor(0) + payload);
    if (!record.Ok()) return;
    std::byte* out = record.Bytes() + sizeof(UpdateSubresourceRecord);
    uint64_t slice = geometry.rowLength * geometry.blockRows;
    if (bc3) {
        uint32_t written = 0;
        CompressBC3(std::span<const std::byte>(static_cast<const std::byte*>(data), geometry.size), rowPitch,
                    std::span<std::byte>(out, payload), static_cast<int32_t>(geometry.width),
                    static_cast<int32_t>(geometry.height), &written);
        if (written < payload) std::memset(out + written, 0, payload - written);
        // Here count is the size before coding, unlike in the unmap record: 1024 by 512 has a
        // payload of 524288 and a count of 2097152.
        WriteUpdateFixed(record, contextHandle, resource, subresource, box, static_cast<uint32_t>(geometry.rowLength),
                         0, 0, static_cast<uint32_t>(CloudBufferCompressionMode::DXT5),
                         static_cast<uint32_t>(payload * 4));
        record.EndWithFileCache<UpdateSubresourceRecord>(false);
        return;
    }
    PackRows(out, data, geometry, rowPitch, depthPitch);
    // The pitches describe the packed rows in the record, not the caller's memory, since PackRows
    // has removed the padding.
    WriteUpdateFixed(record, contextHandle, resource, subresource, box, static_cast<uint32_t>(geometry.rowLength),
                     is3D ? static_cast<uint32_t>(slice) : 0, 0, RawTextureUpdateMode, 0);
    record.EndWithFileCache<UpdateSubresourceRecord>(!is3D);
}

}  // namespace

HRESULT STDMETHODCALLTYPE D3D11DeviceContextProxy::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType,
                                                       UINT mapFlags, D3D11_MAPPED_SUBRESOURCE* mapped)
{
    if (!resource || !mapped) return E_INVALIDARG;
    Context& context = Data();
    // The kind decides which side data the resource has, so it must be known before any of the
    // typed lookups.
    switch (DimensionOf(resource)) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        return MapBuffer(context, ContextHandle(), resource, subresource, mapType, mapFlags, mapped);
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D: {
        D3D11Texture2DProxyData* texture = Texture2DDataOf(resource);
        bool staging = texture && texture->desc.Usage == D3D11_USAGE_STAGING;
        return MapTexture(context, ContextHandle(), resource, texture, staging, subresource, mapType, mapped);
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        return MapTexture(context, ContextHandle(), resource, Texture3DDataOf(resource), false, subresource, mapType,
                          mapped);
    default:
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::Map: resources of this kind cannot be mapped.");
        return E_INVALIDARG;
    }
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::Unmap(ID3D11Resource* resource, UINT subresource)
{
    if (!resource) return;
    Context& context = Data();
    D3D11_RESOURCE_DIMENSION dimension = DimensionOf(resource);
    if (dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
        UnmapBuffer(context, ContextHandle(), resource, subresource);
        return;
    }
    bool is3D = dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D;
    if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D && !is3D) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::Unmap: resources of this kind cannot be mapped.");
        return;
    }
    D3D11TextureProxyData* texture = is3D ? static_cast<D3D11TextureProxyData*>(Texture3DDataOf(resource))
                                          : static_cast<D3D11TextureProxyData*>(Texture2DDataOf(resource));
    TextureSubresource* entry = texture ? texture->Subresource(subresource) : nullptr;
    if (!entry || entry->mapType == NotMapped) return;
    // A map for reading changed nothing, so it is only closed.
    if (entry->mapType == D3D11_MAP_READ || !entry->memory.Data()) {
        entry->mapType = NotMapped;
        return;
    }
    bool bc3 = false;
    if (!is3D) {
        const D3D11_TEXTURE2D_DESC& desc = static_cast<D3D11Texture2DProxyData*>(texture)->desc;
        bc3 = desc.MipLevels == 1 && IsBC3Format(desc.Format, false) && desc.Width % 4 == 0 && desc.Height >= 512 &&
              desc.Height % 4 == 0;
    }
    uint64_t payload = bc3 ? entry->size / 4 : entry->size;
    // This record is made without the context, so it goes to the context channel directly and does
    // not wait in the deferred list.
    if (is3D && !context.immediate) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::Unmap: a 3D texture on a deferred context is sent at once.");
        ContextRecord record(FID_CloudDeviceContextUnmap, CommandChannel::Context, UnmapRecord::SizeFor(payload));
        if (record.Ok()) SendTextureUnmap(record, ContextHandle(), resource, *entry, subresource, false, payload);
    } else {
        ContextRecord record(context, FID_CloudDeviceContextUnmap, UnmapRecord::SizeFor(payload));
        if (record.Ok()) SendTextureUnmap(record, ContextHandle(), resource, *entry, subresource, bc3, payload);
    }
    // Cleared last, because SendTextureUnmap still copies the mode into its record. It is cleared
    // even when no record could be made, so the map does not stay open.
    entry->mapType = NotMapped;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::UpdateSubresource(ID3D11Resource* resource, UINT subresource,
                                                                  const D3D11_BOX* box, const void* data, UINT rowPitch,
                                                                  UINT depthPitch)
{
    if (!resource || !data) return;
    Context& context = Data();
    switch (DimensionOf(resource)) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        UpdateBuffer(context, ContextHandle(), resource, subresource, box, data, rowPitch, depthPitch);
        return;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        UpdateTexture(context, ContextHandle(), resource, subresource, box, data, rowPitch, depthPitch, false);
        return;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        UpdateTexture(context, ContextHandle(), resource, subresource, box, data, rowPitch, depthPitch, true);
        return;
    default:
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::UpdateSubresource: resources of this kind are not updated.");
        return;
    }
}

}  // namespace tevra
