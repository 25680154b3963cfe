/*
 * Answers how a DXGI format is laid out in blocks and what its constant is called. FormatNames
 * holds the names at compile time in the order of the format values, so a format number serves
 * directly as an index. BuildTable joins each name to the block that FormatBlockOf reports and
 * derives the flags; FindDxgiFormatInfo hands out pointers into the resulting Table.
 * DxgiFormatConstantName reads the names alone and does not depend on Table.
 */
#include "Rendering/DXGI/DxgiFormatInfo.h"

#include "Rendering/CommandBuffer/TexturePitch.h"

#include <dxgiformat.h>

#include <array>

namespace tevra {

namespace {

// Writing the format once keeps the constant and its text in step: FORMAT_NAME(R8_UNORM) becomes
// {DXGI_FORMAT_R8_UNORM, "DXGI_FORMAT_R8_UNORM"}, the two adjacent literals being joined by the
// compiler.
#define FORMAT_NAME(format) {DXGI_FORMAT_##format, "DXGI_FORMAT_" #format}

struct FormatName {
    DXGI_FORMAT format;
    const char* name;
};

// The position is the key: DXGI_FORMAT_R8G8B8A8_UNORM has the value 28 and stands at index 28, so
// no entry can be inserted, dropped or moved on its own.
constexpr FormatName FormatNames[] = {
    FORMAT_NAME(UNKNOWN),
    FORMAT_NAME(R32G32B32A32_TYPELESS),
    FORMAT_NAME(R32G32B32A32_FLOAT),
    FORMAT_NAME(R32G32B32A32_UINT),
    FORMAT_NAME(R32G32B32A32_SINT),
    FORMAT_NAME(R32G32B32_TYPELESS),
    FORMAT_NAME(R32G32B32_FLOAT),
    FORMAT_NAME(R32G32B32_UINT),
    FORMAT_NAME(R32G32B32_SINT),
    FORMAT_NAME(R16G16B16A16_TYPELESS),
    FORMAT_NAME(R16G16B16A16_FLOAT),
    FORMAT_NAME(R16G16B16A16_UNORM),
    FORMAT_NAME(R16G16B16A16_UINT),
    FORMAT_NAME(R16G16B16A16_SNORM),
    FORMAT_NAME(R16G16B16A16_SINT),
    FORMAT_NAME(R32G32_TYPELESS),
    FORMAT_NAME(R32G32_FLOAT),
    FORMAT_NAME(R32G32_UINT),
    FORMAT_NAME(R32G32_SINT),
    FORMAT_NAME(R32G8X24_TYPELESS),
    FORMAT_NAME(D32_FLOAT_S8X24_UINT),
    FORMAT_NAME(R32_FLOAT_X8X24_TYPELESS),
    FORMAT_NAME(X32_TYPELESS_G8X24_UINT),
    FORMAT_NAME(R10G10B10A2_TYPELESS),
    FORMAT_NAME(R10G10B10A2_UNORM),
    FORMAT_NAME(R10G10B10A2_UINT),
    FORMAT_NAME(R11G11B10_FLOAT),
    FORMAT_NAME(R8G8B8A8_TYPELESS),
    FORMAT_NAME(R8G8B8A8_UNORM),
    FORMAT_NAME(R8G8B8A8_UNORM_SRGB),
    FORMAT_NAME(R8G8B8A8_UINT),
    FORMAT_NAME(R8G8B8A8_SNORM),
    FORMAT_NAME(R8G8B8A8_SINT),
    FORMAT_NAME(R16G16_TYPELESS),
    FORMAT_NAME(R16G16_FLOAT),
    FORMAT_NAME(R16G16_UNORM),
    FORMAT_NAME(R16G16_UINT),
    FORMAT_NAME(R16G16_SNORM),
    FORMAT_NAME(R16G16_SINT),
    FORMAT_NAME(R32_TYPELESS),
    FORMAT_NAME(D32_FLOAT),
    FORMAT_NAME(R32_FLOAT),
    FORMAT_NAME(R32_UINT),
    FORMAT_NAME(R32_SINT),
    FORMAT_NAME(R24G8_TYPELESS),
    FORMAT_NAME(D24_UNORM_S8_UINT),
    FORMAT_NAME(R24_UNORM_X8_TYPELESS),
    FORMAT_NAME(X24_TYPELESS_G8_UINT),
    FORMAT_NAME(R8G8_TYPELESS),
    FORMAT_NAME(R8G8_UNORM),
    FORMAT_NAME(R8G8_UINT),
    FORMAT_NAME(R8G8_SNORM),
    FORMAT_NAME(R8G8_SINT),
    FORMAT_NAME(R16_TYPELESS),
    FORMAT_NAME(R16_FLOAT),
    FORMAT_NAME(D16_UNORM),
    FORMAT_NAME(R16_UNORM),
    FORMAT_NAME(R16_UINT),
    FORMAT_NAME(R16_SNORM),
    FORMAT_NAME(R16_SINT),
    FORMAT_NAME(R8_TYPELESS),
    FORMAT_NAME(R8_UNORM),
    FORMAT_NAME(R8_UINT),
    FORMAT_NAME(R8_SNORM),
    FORMAT_NAME(R8_SINT),
    FORMAT_NAME(A8_UNORM),
    FORMAT_NAME(R1_UNORM),
    FORMAT_NAME(R9G9B9E5_SHAREDEXP),
    FORMAT_NAME(R8G8_B8G8_UNORM),
    FORMAT_NAME(G8R8_G8B8_UNORM),
    FORMAT_NAME(BC1_TYPELESS),
    FORMAT_NAME(BC1_UNORM),
    FORMAT_NAME(BC1_UNORM_SRGB),
    FORMAT_NAME(BC2_TYPELESS),
    FORMAT_NAME(BC2_UNORM),
    FORMAT_NAME(BC2_UNORM_SRGB),
    FORMAT_NAME(BC3_TYPELESS),
    FORMAT_NAME(BC3_UNORM),
    FORMAT_NAME(BC3_UNORM_SRGB),
    FORMAT_NAME(BC4_TYPELESS),
    FORMAT_NAME(BC4_UNORM),
    FORMAT_NAME(BC4_SNORM),
    FORMAT_NAME(BC5_TYPELESS),
    FORMAT_NAME(BC5_UNORM),
    FORMAT_NAME(BC5_SNORM),
    FORMAT_NAME(B5G6R5_UNORM),
    FORMAT_NAME(B5G5R5A1_UNORM),
    FORMAT_NAME(B8G8R8A8_UNORM),
    FORMAT_NAME(B8G8R8X8_UNORM),
    FORMAT_NAME(R10G10B10_XR_BIAS_A2_UNORM),
    FORMAT_NAME(B8G8R8A8_TYPELESS),
    FORMAT_NAME(B8G8R8A8_UNORM_SRGB),
    FORMAT_NAME(B8G8R8X8_TYPELESS),
    FORMAT_NAME(B8G8R8X8_UNORM_SRGB),
    FORMAT_NAME(BC6H_TYPELESS),
    FORMAT_NAME(BC6H_UF16),
    FORMAT_NAME(BC6H_SF16),
    FORMAT_NAME(BC7_TYPELESS),
    FORMAT_NAME(BC7_UNORM),
    FORMAT_NAME(BC7_UNORM_SRGB),
};

#undef FORMAT_NAME

// Two checks are needed. The loop catches a gap or a swapped pair, but a list that merely stops
// early passes it, and the final size comparison catches that.
constexpr bool NamesFollowTheirValues()
{
    for (uint32_t i = 0; i < std::size(FormatNames); ++i) {
        if (static_cast<uint32_t>(FormatNames[i].format) != i) return false;
    }
    return std::size(FormatNames) == DxgiFormatCount;
}
static_assert(NamesFollowTheirValues());

// The flags follow from the block: only the two packed-pair formats have 2 x 1 blocks, only BC1 to BC7 4 x 4.
std::array<DxgiFormatInfo, DxgiFormatCount> BuildTable()
{
    std::array<DxgiFormatInfo, DxgiFormatCount> table{};
    for (uint32_t format = 0; format < DxgiFormatCount; ++format) {
        FormatBlock block = FormatBlockOf(format);
        uint8_t flags = 0;
        // A block passes at most one of these tests, so flags ends as 0, 2 or 4.
        if (block.width == 2 && block.height == 1) flags |= DxgiFormatPackedPair;
        if (block.width == 4 && block.height == 4) flags |= DxgiFormatBlockCompressed;
        table[format] = {FormatNames[format].name, block.width, block.height, block.bytes, flags};
    }
    return table;
}

// BuildTable is not constexpr, so the table may be filled only during static initialisation; an
// initialiser in another source file must not count on it.
const std::array<DxgiFormatInfo, DxgiFormatCount> Table = BuildTable();

}  // namespace

const DxgiFormatInfo* FindDxgiFormatInfo(uint32_t format)
{
    // The range test comes first because it guards the index: 100 is refused before Table is read.
    // The pointer returned otherwise refers to static storage, so callers may keep it and must not
    // free it.
    if (format >= DxgiFormatCount || Table[format].bytesPerBlock == 0) return nullptr;
    return &Table[format];
}

const char* DxgiFormatConstantName(uint32_t format)
{
    // Unlike the lookup above, this does not look at the block size, so a format that cannot be
    // sized still has a name to log.
    return format < DxgiFormatCount ? FormatNames[format].name : nullptr;
}

}  // namespace tevra
