#pragma once
// The records through which resource contents move: the map request of a read-back, the unmap that carries what the
// game wrote, and UpdateSubresource. Buffer payloads are update codings against the renderer's shadow; texture
// payloads are raw or BC3. The mode words are CloudBufferCompression modes.

#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/Records/RecordBox.h"

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// Sent only for maps that read; the game then waits for the reply.
struct MapRecord {
    static constexpr CommandFid fid = FID_CloudDeviceContextMap;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle resource;
    uint32_t mapType;  // D3D11_MAP; READ_WRITE for a WRITE map of a staging 2D texture
    uint32_t subresource;
};
static_assert(sizeof(MapRecord) == 24);

// Followed by the payload, up to the end of the command. For buffers the count is the coder's (the length when raw),
// for textures the payload's length in bytes.
struct UnmapRecord {
    static constexpr CommandFid fid = FID_CloudDeviceContextUnmap;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle resource;
    uint32_t mapType;      // of the map being closed
    uint32_t subresource;  // 0 for buffers
    uint32_t offset;       // where the data starts in a buffer; 0 for textures
    uint32_t length;       // the raw bytes that the data covers
    uint32_t mode;         // 0 raw, 6 BC3 for textures; the coder's mode for buffers
    uint32_t count;

    static constexpr uint64_t SizeFor(uint32_t payload) { return sizeof(UnmapRecord) + uint64_t(payload); }
};
static_assert(sizeof(UnmapRecord) == 40);

// Followed by the payload. Buffers carry the caller's pitches and the coder's mode and count (mode 0 and the length
// from a deferred context, which sends raw bytes); 2D textures carry the payload's row length and depth pitch 0 with
// mode 6 (count four times the payload) for BC3 or mode 4 (count 0) for raw; 3D textures carry row and slice length,
// always raw. Textures' byte width is 0.
struct UpdateSubresourceRecord {
    static constexpr CommandFid fid = FID_CloudUpdateSubresource;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle resource;
    uint32_t dstSubresource;
    uint32_t rowPitch;
    uint32_t depthPitch;
    uint32_t byteWidth;
    RecordBox dstBox;  // all zero when the game gave none
    uint32_t mode;
    uint32_t count;

    static constexpr uint64_t SizeFor(uint32_t payload) { return sizeof(UpdateSubresourceRecord) + uint64_t(payload); }
};
static_assert(sizeof(UpdateSubresourceRecord) == 64 && offsetof(UpdateSubresourceRecord, dstBox) == 32);

#pragma pack(pop)

}  // namespace tevra
