// Buffers and textures: the side data is built first (a shadow needs the initial data), then the handle is taken,
// then the records are written. Initial data travels packed: rows of blocks back to back, so padded rows of the
// game's memory are carried whole and nothing past what the game owns is read.

#include "Rendering/CommandBuffer/Records/ResourceRecords.h"
#include "Rendering/CommandBuffer/TexturePitch.h"
#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture1DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture2DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture3DProxy.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceCreation.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceProxy.h"
#include "Rendering/ProxyObjects/ScopedPayloadCommand.h"

#include <algorithm>
#include <cstring>

namespace tevra {

namespace {

// Only one of the two, or neither, is what a 1D or 3D texture may ask for.
bool HasSingleCpuAccess(UINT flags)
{
    return flags == 0 || flags == D3D11_CPU_ACCESS_READ || flags == D3D11_CPU_ACCESS_WRITE;
}

// A level's width, which is 0 once the shift has passed every bit.
uint32_t ShiftedSize(uint32_t size, uint32_t level)
{
    return level < 32 ? size >> level : 0;
}

// Copies what the game owns of a payload of length bytes (available bytes at source) and zeroes the rest.
void CopyOwned(uint8_t* to, uint64_t length, const void* source, uint64_t available)
{
    uint64_t copied = source ? std::min(length, available) : 0;
    if (copied) std::memcpy(to, source, static_cast<size_t>(copied));
    if (length > copied) std::memset(to + copied, 0, static_cast<size_t>(length - copied));
}

// The bytes that the game's pitches say it owns for depth slices of blockRows rows of rowBytes.
uint64_t OwnedBytes(const D3D11_SUBRESOURCE_DATA& data, uint64_t rowBytes, uint64_t blockRows, uint64_t depth)
{
    if (rowBytes == 0 || blockRows == 0 || depth == 0) return 0;
    return (depth - 1) * data.SysMemSlicePitch + (blockRows - 1) * data.SysMemPitch + rowBytes;
}

// The fixed part of a 1D or 3D texture's record: its description and the pitches of the count levels that follow.
template <typename Record, typename Desc>
Record InlineTextureRecord(const ID3D11Device* device, Handle handle, const Desc& desc,
                           const D3D11_SUBRESOURCE_DATA* initialData, uint32_t count)
{
    Record record{};
    record.device = CloudClientHandleTable::HandleOf(device);
    record.texture = handle;
    record.desc = desc;
    record.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        record.sysMemPitch[i] = initialData[i].SysMemPitch;
        record.sysMemSlicePitch[i] = initialData[i].SysMemSlicePitch;
    }
    return record;
}

}  // namespace

HRESULT D3D11DeviceProxy::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                       ID3D11Buffer** buffer)
{
    if (!buffer) return S_FALSE;
    *buffer = nullptr;
    if (!desc || (initialData && !initialData->pSysMem)) return E_INVALIDARG;
    if (desc->Usage == D3D11_USAGE_STAGING && desc->CPUAccessFlags == 0) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CreateBuffer: a staging buffer without CPU access.");
    }
    uint64_t dataBytes = initialData ? desc->ByteWidth : 0;
    uint64_t size = CreateBufferRecord::SizeFor(0) + dataBytes;
    if (!FitsOneCommand(size)) return E_OUTOFMEMORY;
    std::unique_ptr<D3D11BufferProxyData> sideData = D3D11BufferProxyData::Create(*desc, initialData);
    if (!sideData) return E_OUTOFMEMORY;
    Handle handle = 0;
    HRESULT result = CreateInTable<D3D11BufferProxy>(Index(), buffer, &handle, std::move(sideData));
    if (FAILED(result)) return result;

    CreateBufferRecord record{};
    record.device = CloudClientHandleTable::HandleOf(this);
    record.buffer = handle;
    record.desc = *desc;
    if (initialData) {
        record.sysMemPitch = initialData->SysMemPitch;
        record.sysMemSlicePitch = initialData->SysMemSlicePitch;
        record.hasInitialData = 1;
    }
    ScopedPayloadCommand<CreateBufferRecord> command(size, true);
    command.WriteRecord(record);
    command.Write(sizeof(record), initialData ? initialData->pSysMem : nullptr, dataBytes);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreateTexture1D(const D3D11_TEXTURE1D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                          ID3D11Texture1D** texture)
{
    if (!texture) return S_FALSE;
    *texture = nullptr;
    if (!desc) return E_INVALIDARG;
    if (!HasSingleCpuAccess(desc->CPUAccessFlags)) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CreateTexture1D: CPU access for reading and writing.");
    }
    // The record is sized for every slice's chain, but carries the first slice's only; the rest stays zero.
    uint32_t count = initialData ? std::min(desc->MipLevels, InlineSubresourceLimit) : 0;
    uint64_t chainBytes = 0;
    if (initialData) {
        for (uint32_t level = 0; level < desc->MipLevels && level < 32; ++level)
            chainBytes += CreateTexture1DRecord::LevelBytes(desc->Format, ShiftedSize(desc->Width, level));
    }
    uint64_t payload = 0;
    if (!ProductWithin(desc->ArraySize, chainBytes, MaxCommandSize, &payload)) return E_OUTOFMEMORY;
    uint64_t size = CreateTexture1DRecord::SizeFor(payload);
    if (!FitsOneCommand(size)) return E_OUTOFMEMORY;
    std::unique_ptr<D3D11Texture1DProxyData> sideData = MakeGlobal<D3D11Texture1DProxyData>(*desc);
    if (!sideData) return E_OUTOFMEMORY;
    Handle handle = 0;
    HRESULT result = CreateInTable<D3D11Texture1DProxy>(Index(), texture, &handle, std::move(sideData));
    if (FAILED(result)) return result;

    auto record = InlineTextureRecord<CreateTexture1DRecord>(this, handle, *desc, initialData, count);
    ScopedPayloadCommand<CreateTexture1DRecord> command(size, true);
    command.WriteRecord(record);
    uint64_t at = sizeof(record);
    for (uint32_t level = 0; level < count; ++level) {
        uint32_t width = ShiftedSize(desc->Width, level);
        uint64_t length = CreateTexture1DRecord::LevelBytes(desc->Format, width);
        CopyOwned(command.At(at), length, initialData[level].pSysMem,
                  ComputeTexturePitch(desc->Format, width, 1).rowBytes);
        at += length;
    }
    command.Zero(at, size - at);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                          ID3D11Texture2D** texture)
{
    if (!texture) return S_FALSE;
    *texture = nullptr;
    if (!desc) return E_INVALIDARG;
    HRESULT result = E_OUTOFMEMORY;
    std::unique_ptr<D3D11Texture2DProxyData> sideData = D3D11Texture2DProxyData::Create(*desc, initialData, &result);
    if (!sideData) return result;
    // A format that cannot be sized sends no data; every other subresource travels in a record of its own.
    bool withData = initialData && FormatBlockOf(desc->Format).bytes != 0;
    std::span<TextureSubresource> subresources = sideData->Subresources();
    if (withData) {
        for (const TextureSubresource& entry : subresources) {
            uint64_t packed = 0;
            if (!ProductWithin(entry.rowBytes, entry.blockRows, MaxCommandSize, &packed) ||
                !FitsOneCommand(SubresourceDataRecord::SizeFor(0) + packed))
                return E_OUTOFMEMORY;
        }
    }
    Handle handle = 0;
    result = CreateInTable<D3D11Texture2DProxy>(Index(), texture, &handle, std::move(sideData));
    if (FAILED(result)) return result;

    uint32_t written = 0;
    if (withData) {
        for (uint32_t index = 0; index < subresources.size(); ++index) {
            const TextureSubresource& entry = subresources[index];
            const D3D11_SUBRESOURCE_DATA& source = initialData[index];
            uint64_t packed = entry.rowBytes * entry.blockRows;
            SubresourceDataRecord record{};
            record.texture = handle;
            record.subresource = index;
            record.sysMemPitch = static_cast<uint32_t>(entry.rowBytes);
            record.size = static_cast<uint32_t>(packed);
            ScopedPayloadCommand<SubresourceDataRecord> command(SubresourceDataRecord::SizeFor(record.size), true);
            command.WriteRecord(record);
            const auto* from = static_cast<const uint8_t*>(source.pSysMem);
            for (uint64_t row = 0; row < entry.blockRows; ++row) {
                uint8_t* to = command.At(sizeof(record) + row * entry.rowBytes);
                if (from) {
                    std::memcpy(to, from + row * source.SysMemPitch, static_cast<size_t>(entry.rowBytes));
                } else {
                    std::memset(to, 0, static_cast<size_t>(entry.rowBytes));
                }
            }
            ++written;
        }
    }
    CreateTexture2DRecord record{};
    record.device = CloudClientHandleTable::HandleOf(this);
    record.texture = handle;
    record.desc = *desc;
    record.subresourceCount = written;
    ScopedCommand command(CreateTexture2DRecord::fid, CreateTexture2DRecord::channel, sizeof(record));
    command.WriteRecord(record);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                          ID3D11Texture3D** texture)
{
    if (!texture) return S_FALSE;
    *texture = nullptr;
    if (!desc) return E_INVALIDARG;
    if (!HasSingleCpuAccess(desc->CPUAccessFlags)) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CreateTexture3D: CPU access for reading and writing.");
    }
    // Level i carries (Depth >> i) slices of the game's slice pitch: a level whose shifted depth is 0 carries
    // nothing, though a renderer still finds its pitches.
    uint32_t count = initialData ? std::min(desc->MipLevels, InlineSubresourceLimit) : 0;
    uint64_t payload = 0;
    for (uint32_t level = 0; level < count; ++level) {
        uint64_t length = 0;
        if (!ProductWithin(ShiftedSize(desc->Depth, level), initialData[level].SysMemSlicePitch, MaxCommandSize,
                           &length))
            return E_OUTOFMEMORY;
        payload += length;  // at most 64 levels of at most 2^28 bytes: no wrap
    }
    uint64_t size = CreateTexture3DRecord::SizeFor(payload);
    if (!FitsOneCommand(size)) return E_OUTOFMEMORY;
    HRESULT result = E_OUTOFMEMORY;
    std::unique_ptr<D3D11Texture3DProxyData> sideData = D3D11Texture3DProxyData::Create(*desc, initialData, &result);
    if (!sideData) return result;
    std::span<TextureSubresource> levels = sideData->Subresources();
    Handle handle = 0;
    result = CreateInTable<D3D11Texture3DProxy>(Index(), texture, &handle, std::move(sideData));
    if (FAILED(result)) return result;

    auto record = InlineTextureRecord<CreateTexture3DRecord>(this, handle, *desc, initialData, count);
    ScopedPayloadCommand<CreateTexture3DRecord> command(size, true);
    command.WriteRecord(record);
    uint64_t at = sizeof(record);
    for (uint32_t level = 0; level < count; ++level) {
        const D3D11_SUBRESOURCE_DATA& source = initialData[level];
        uint64_t depth = ShiftedSize(desc->Depth, level);
        uint64_t length = depth * source.SysMemSlicePitch;
        uint64_t owned =
            level < levels.size() ? OwnedBytes(source, levels[level].rowBytes, levels[level].blockRows, depth) : 0;
        CopyOwned(command.At(at), length, source.pSysMem, owned);
        at += length;
    }
    return S_OK;
}

}  // namespace tevra
