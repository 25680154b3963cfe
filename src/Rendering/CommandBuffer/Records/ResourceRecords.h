#pragma once
// The creation records of buffers and textures, with their initial data. The caller's descriptions travel as the SDK
// structures; the initial data follows the fixed part, and when it is large the file cache may send its hash instead.

#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/TexturePitch.h"

#include <d3d11.h>

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// Followed, when hasInitialData is 1, by the first ByteWidth bytes of the initial data.
struct CreateBufferRecord {
    static constexpr CommandFid fid = FID_CloudCreateBuffer;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle buffer;
    D3D11_BUFFER_DESC desc;
    uint32_t sysMemPitch;       // 0 without initial data
    uint32_t sysMemSlicePitch;  // 0 without initial data
    uint32_t hasInitialData;

    static constexpr uint64_t SizeFor(uint32_t dataBytes) { return sizeof(CreateBufferRecord) + uint64_t(dataBytes); }
};
static_assert(sizeof(CreateBufferRecord) == 52 && offsetof(CreateBufferRecord, desc) == 16);

// 1D and 3D textures carry their initial data inline, with a pitch table of this many entries.
constexpr uint32_t InlineSubresourceLimit = 64;

// Followed by the data of subresources 0 to count - 1 back to back: level i is ((Width >> i) x bits per element) / 8
// bytes, rounded down. The record is sized for ArraySize chains but carries the first slice's chain only.
struct CreateTexture1DRecord {
    static constexpr CommandFid fid = FID_CloudCreateTexture1D;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle texture;
    D3D11_TEXTURE1D_DESC desc;
    uint32_t count;                                     // MipLevels with initial data, else 0
    uint32_t sysMemPitch[InlineSubresourceLimit];       // zero from entry count on
    uint32_t sysMemSlicePitch[InlineSubresourceLimit];  // zero from entry count on

    static constexpr uint64_t SizeFor(uint64_t dataBytes) { return sizeof(CreateTexture1DRecord) + dataBytes; }

    // The bytes of a level of width pixels: width x bits per element / 8, rounded down. The two packed-pair formats
    // count a whole block of two pixels per element, so their levels are twice what the game owns; the rest is zeros.
    static uint64_t LevelBytes(uint32_t format, uint32_t width)
    {
        FormatBlock block = FormatBlockOf(format);
        uint32_t pixels = uint32_t(block.width) * block.height;
        bool packedPair = format == DXGI_FORMAT_R8G8_B8G8_UNORM || format == DXGI_FORMAT_G8R8_G8B8_UNORM;
        uint64_t bits = packedPair ? 32 : pixels ? uint64_t(block.bytes) * 8 / pixels : 0;
        return uint64_t(width) * bits / 8;
    }
};
static_assert(sizeof(CreateTexture1DRecord) == 564 && offsetof(CreateTexture1DRecord, desc) == 16);

// One subresource of a 2D texture's initial data, written before the texture's own record and replayed ahead of it
// (its channel is replayed before the creations). Followed by size bytes: the packed blocks of the level.
struct SubresourceDataRecord {
    static constexpr CommandFid fid = FID_CloudSubresourceData;
    static constexpr CommandChannel channel = CommandChannel::InitialData;
    CommandHeader header;
    Handle texture;
    uint32_t subresource;  // slice x levels + level
    uint32_t sysMemPitch;  // the caller's, which may be wider than the packed rows that follow
    uint8_t flag;          // always 0; a renderer does not use a subresource whose flag is 1 as initial data
    uint8_t unwritten[3];  // never written: a reader tests the flag byte alone
    uint32_t size;

    static constexpr uint64_t SizeFor(uint32_t size) { return sizeof(SubresourceDataRecord) + uint64_t(size); }
};
static_assert(sizeof(SubresourceDataRecord) == 28 && offsetof(SubresourceDataRecord, flag) == 20);

// The caller's description unchanged, MipLevels 0 included; the subresources went ahead as SubresourceDataRecords.
struct CreateTexture2DRecord {
    static constexpr CommandFid fid = FID_CloudCreateTexture2D;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle texture;
    D3D11_TEXTURE2D_DESC desc;
    uint32_t subresourceCount;  // the SubresourceDataRecords written for it (ArraySize x levels), 0 without data
};
static_assert(sizeof(CreateTexture2DRecord) == 64 && offsetof(CreateTexture2DRecord, desc) == 16);

// Followed by the level payloads back to back: level i is (Depth >> i) x sysMemSlicePitch[i] bytes, the depth not
// clamped to 1, so a level whose shifted depth is 0 carries nothing but keeps its pitches.
struct CreateTexture3DRecord {
    static constexpr CommandFid fid = FID_CloudCreateTexture3D;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle texture;
    D3D11_TEXTURE3D_DESC desc;
    uint32_t count;                                     // MipLevels with initial data, else 0
    uint32_t sysMemPitch[InlineSubresourceLimit];       // zero from entry count on
    uint32_t sysMemSlicePitch[InlineSubresourceLimit];  // zero from entry count on

    static constexpr uint64_t SizeFor(uint64_t dataBytes) { return sizeof(CreateTexture3DRecord) + dataBytes; }
};
static_assert(sizeof(CreateTexture3DRecord) == 568 && offsetof(CreateTexture3DRecord, desc) == 16);

#pragma pack(pop)

}  // namespace tevra
