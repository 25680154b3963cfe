#pragma once
// The size of one texture level in blocks of its format, shared by the game's proxies (shadow copies, initial data,
// updates) and by the replay, so that both sides lay a level's rows out alike.

#include <cstdint>

namespace tevra {

// The block of a DXGI format: 1 x 1 pixels for uncompressed formats, 4 x 4 for BC1 to BC7, 8 x 1 for R1_UNORM and
// 2 x 1 for the two packed-pair formats. All zero for DXGI_FORMAT_UNKNOWN and for values above 99.
struct FormatBlock {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t bytes = 0;
};

FormatBlock FormatBlockOf(uint32_t format);

// Computed in 64 bits: the sizes come from the game or from a peer's record, and one level of 16384 x 16384 pixels of
// 16 bytes alone passes 4 GiB.
struct TexturePitch {
    uint64_t rowBytes = 0;    // one row of blocks, packed: the row length of initial data and update payloads
    uint64_t blockRows = 0;   // rows of blocks in one depth slice
    uint64_t rowPitch = 0;    // rowBytes rounded up to 128 bytes: the row pitch of a shadow copy, as a driver's Map
    uint64_t depthPitch = 0;  // blockRows x rowPitch: one depth slice of a shadow copy

    constexpr uint64_t PackedSliceBytes() const { return blockRows * rowBytes; }
};

// The pitches of a level of width x height pixels (the level's own size, not the texture's). A format without a
// block size gives all zero rather than dividing by it.
TexturePitch ComputeTexturePitch(uint32_t format, uint32_t width, uint32_t height);

}  // namespace tevra
