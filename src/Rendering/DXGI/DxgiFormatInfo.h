#pragma once
// The DXGI formats that a texture can have, DXGI_FORMAT_UNKNOWN to DXGI_FORMAT_BC7_UNORM_SRGB, by name and block.
// The blocks are the ones the command stream lays rows out by (TexturePitch.h), so the proxies size shadows,
// initial data and updates exactly as the replay reads them.

#include <cstdint>

namespace tevra {

constexpr uint32_t DxgiFormatCount = 100;

enum DxgiFormatFlags : uint8_t {
    DxgiFormatPackedPair = 1 << 1,       // two pixels share one 4-byte block (R8G8_B8G8, G8R8_G8B8)
    DxgiFormatBlockCompressed = 1 << 2,  // BC1 to BC7: 4 x 4 blocks
};

struct DxgiFormatInfo {
    const char* name;  // the constant's name, "DXGI_FORMAT_R8G8B8A8_UNORM" and so on
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t bytesPerBlock;
    uint8_t flags;
};

// The entry of a format that can be sized. Null for DXGI_FORMAT_UNKNOWN, whose block is empty, and for values past
// the table: a texture of such a format gets no shadow and no data.
const DxgiFormatInfo* FindDxgiFormatInfo(uint32_t format);

// For logs: the constant's name, also for DXGI_FORMAT_UNKNOWN; null past the table.
const char* DxgiFormatConstantName(uint32_t format);

}  // namespace tevra
