/*
 * Answers, for a Direct3D 9 format, which DXGI formats stand for it, how its channels lie and how
 * much memory a copy of its pixels takes. Formats numbered below DirectFormatCount are found by
 * index in tables filled at compile time, and four-character codes by searching a short list.
 * There are two separate mappings to DXGI: GetD3D9FormatInfo describes what pixels are converted
 * into, while D3DFormatToDXGIFormat has its own list and can answer differently for the same
 * format. GetD3D9CopyLayout joins the first mapping with the bit sizes to get pitch and rows. The
 * data is constant, so calls need no lock and no order.
 */
#include "Rendering/D3D9/Resources/D3D9FormatTable.h"

#include <windows.h>

#include <array>

namespace tevra {

namespace {

// One more than the highest format number with a row, D3DFMT_A2B10G10R10_XR_BIAS (119).
// Four-character codes are far larger, so this bound also separates the two kinds of lookup.
constexpr uint32_t DirectFormatCount = 120;

// Packs the first character into the lowest byte, as MAKEFOURCC does, so the results compare equal
// to D3DFORMAT codes: 'B', 'C', '4', 'U' gives 0x55344342. The step through uint8_t stops a
// negative char from spreading its sign into the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// The arrays hold one entry per channel in the order red, green, blue, alpha: first the widths in
// bits, then the shifts in the source pixel and in the destination pixel. The shifts matter to the
// generic repack; copied and dedicated formats are converted without them.
constexpr D3D9FormatInfo Row(D3DFORMAT format, DXGI_FORMAT view, DXGI_FORMAT resource, uint32_t channels,
                             uint32_t bytes, std::array<uint32_t, 4> bits, std::array<uint32_t, 4> source,
                             std::array<uint32_t, 4> destination, uint32_t mode)
{
    // The values follow the member order of D3D9FormatInfo, so a change to that struct has to be
    // repeated here. The arrays are spelled out because a built-in array member cannot be
    // initialized from a std::array.
    return {static_cast<uint32_t>(format),
            static_cast<uint32_t>(view),
            static_cast<uint32_t>(resource),
            channels,
            bytes,
            {bits[0], bits[1], bits[2], bits[3]},
            {source[0], source[1], source[2], source[3]},
            {destination[0], destination[1], destination[2], destination[3]},
            mode};
}

// For formats whose channels are not described, such as compressed blocks. With zero channels and
// bytes the generic repack never accepts them, so the mode has to name another route.
constexpr D3D9FormatInfo Plain(D3DFORMAT format, DXGI_FORMAT view, DXGI_FORMAT resource, uint32_t mode)
{
    return Row(format, view, resource, 0, 0, {}, {}, {}, mode);
}

// For formats that are recognized but have no DXGI counterpart in this table. The generic mode
// with zero channels makes ConvertPixels return false for them.
constexpr D3D9FormatInfo KnownOnly(D3DFORMAT format)
{
    return Row(format, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, 0, 0, {}, {}, {}, D3D9FormatGeneric);
}

// Signed formats get SNORM views, and formats whose unused bits would become alpha get a dedicated conversion that
// makes alpha opaque (X1R5G5B5, X4R4G4B4, X8B8G8R8, L8). L16 is copied as it is into R16_UNORM, A4L4 is spread to
// two bytes, and CxV8U8, whose 16-bit pixel has no 32-bit counterpart here, is not converted.
constexpr D3D9FormatInfo DirectRows[] = {
    Row(D3DFMT_R8G8B8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 3, 4, {8, 8, 8, 0}, {16, 8, 0, 0},
        {0, 8, 16, 24}, D3D9FormatDedicated),
    Row(D3DFMT_A8R8G8B8, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {16, 8, 0, 24},
        {16, 8, 0, 24}, D3D9FormatCopy),
    Row(D3DFMT_X8R8G8B8, DXGI_FORMAT_B8G8R8X8_UNORM, DXGI_FORMAT_B8G8R8X8_TYPELESS, 4, 4, {8, 8, 8, 8}, {16, 8, 0, 24},
        {16, 8, 0, 24}, D3D9FormatCopy),
    Row(D3DFMT_R5G6B5, DXGI_FORMAT_B5G6R5_UNORM, DXGI_FORMAT_B5G6R5_UNORM, 3, 2, {5, 6, 5, 0}, {11, 5, 0, 0},
        {11, 5, 0, 0}, D3D9FormatCopy),
    Row(D3DFMT_X1R5G5B5, DXGI_FORMAT_B5G5R5A1_UNORM, DXGI_FORMAT_B5G5R5A1_UNORM, 4, 2, {5, 5, 5, 1}, {10, 5, 0, 15},
        {10, 5, 0, 15}, D3D9FormatDedicated),
    Row(D3DFMT_A1R5G5B5, DXGI_FORMAT_B5G5R5A1_UNORM, DXGI_FORMAT_B5G5R5A1_UNORM, 4, 2, {5, 5, 5, 1}, {10, 5, 0, 15},
        {10, 5, 0, 15}, D3D9FormatCopy),
    Row(D3DFMT_A4R4G4B4, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 2, {4, 4, 4, 4}, {8, 4, 0, 12},
        {0, 8, 16, 24}, D3D9FormatDedicated),
    Row(D3DFMT_R3G3B2, DXGI_FORMAT_B5G6R5_UNORM, DXGI_FORMAT_B5G6R5_UNORM, 3, 2, {3, 3, 2, 8}, {}, {},
        D3D9FormatDedicated),
    Row(D3DFMT_A8, DXGI_FORMAT_A8_UNORM, DXGI_FORMAT_A8_UNORM, 1, 1, {0, 0, 0, 8}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_A8R3G3B2, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {}, {},
        D3D9FormatDedicated),
    Row(D3DFMT_X4R4G4B4, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 2, {4, 4, 4, 4}, {8, 4, 0, 12},
        {0, 8, 16, 24}, D3D9FormatDedicated),
    Row(D3DFMT_A2B10G10R10, DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R10G10B10A2_TYPELESS, 4, 4, {10, 10, 10, 2},
        {0, 10, 20, 30}, {0, 10, 20, 30}, D3D9FormatCopy),
    Row(D3DFMT_A8B8G8R8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {0, 8, 16, 24},
        {0, 8, 16, 24}, D3D9FormatCopy),
    Row(D3DFMT_X8B8G8R8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {0, 8, 16, 24},
        {0, 8, 16, 24}, D3D9FormatDedicated),
    Row(D3DFMT_G16R16, DXGI_FORMAT_R16G16_UNORM, DXGI_FORMAT_R16G16_TYPELESS, 2, 4, {16, 16, 0, 0}, {0, 16, 0, 0},
        {0, 16, 0, 0}, D3D9FormatCopy),
    Row(D3DFMT_A2R10G10B10, DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R10G10B10A2_TYPELESS, 4, 4, {10, 10, 10, 2},
        {20, 10, 0, 30}, {0, 10, 20, 30}, D3D9FormatGeneric),
    Row(D3DFMT_A16B16G16R16, DXGI_FORMAT_R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_TYPELESS, 4, 8, {16, 16, 16, 16},
        {0, 16, 32, 48}, {0, 16, 32, 48}, D3D9FormatCopy),
    Row(D3DFMT_A8P8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {}, {0, 8, 16, 24},
        D3D9FormatDedicated),
    Row(D3DFMT_P8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 0}, {}, {0, 8, 16, 0},
        D3D9FormatDedicated),
    Plain(D3DFMT_L8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D9FormatDedicated),
    Row(D3DFMT_A8L8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 0, 0, {8, 8, 8, 8}, {0, 0, 0, 8},
        {0, 8, 16, 24}, D3D9FormatDedicated),
    Row(D3DFMT_A4L4, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_R8G8_TYPELESS, 2, 2, {8, 8, 0, 0}, {}, {},
        D3D9FormatDedicated),
    Row(D3DFMT_V8U8, DXGI_FORMAT_R8G8_SNORM, DXGI_FORMAT_R8G8_TYPELESS, 2, 2, {8, 8, 0, 0}, {0, 8, 0, 0}, {0, 8, 0, 0},
        D3D9FormatCopy),
    Plain(D3DFMT_L6V5U5, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, D3D9FormatDedicated),
    Row(D3DFMT_X8L8V8U8, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {0, 8, 16, 24},
        {0, 8, 16, 24}, D3D9FormatCopy),
    Row(D3DFMT_Q8W8V8U8, DXGI_FORMAT_R8G8B8A8_SNORM, DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 4, {8, 8, 8, 8}, {0, 8, 16, 24},
        {0, 8, 16, 24}, D3D9FormatCopy),
    Row(D3DFMT_V16U16, DXGI_FORMAT_R16G16_SNORM, DXGI_FORMAT_R16G16_TYPELESS, 2, 4, {16, 16, 0, 0}, {0, 16, 0, 0},
        {0, 16, 0, 0}, D3D9FormatCopy),
    Row(D3DFMT_A2W10V10U10, DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R10G10B10A2_TYPELESS, 4, 4, {10, 10, 10, 2},
        {0, 10, 20, 30}, {0, 10, 20, 30}, D3D9FormatCopy),
    Row(D3DFMT_D16_LOCKABLE, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_D16_UNORM, 1, 2, {16, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_D32, DXGI_FORMAT_R32_UINT, DXGI_FORMAT_R32_TYPELESS, 1, 4, {32, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    KnownOnly(D3DFMT_D15S1),
    Row(D3DFMT_D24S8, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_D24_UNORM_S8_UINT, 2, 4, {24, 8, 0, 0}, {0, 24, 0, 0},
        {0, 24, 0, 0}, D3D9FormatCopy),
    Row(D3DFMT_D24X8, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_D24_UNORM_S8_UINT, 2, 4, {24, 8, 0, 0}, {0, 24, 0, 0},
        {0, 24, 0, 0}, D3D9FormatCopy),
    KnownOnly(D3DFMT_D24X4S4),
    Row(D3DFMT_D16, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_D16_UNORM, 1, 2, {16, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_L16, DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16_TYPELESS, 1, 2, {16, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_D32F_LOCKABLE, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_D32_FLOAT, 1, 4, {32, 0, 0, 0}, {}, {},
        D3D9FormatCopy),
    KnownOnly(D3DFMT_D24FS8),
    KnownOnly(D3DFMT_D32_LOCKABLE),
    KnownOnly(D3DFMT_S8_LOCKABLE),
    KnownOnly(D3DFMT_VERTEXDATA),
    Row(D3DFMT_INDEX16, DXGI_FORMAT_R16_UINT, DXGI_FORMAT_R16_TYPELESS, 1, 2, {16, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_INDEX32, DXGI_FORMAT_R32_UINT, DXGI_FORMAT_R32_TYPELESS, 1, 4, {32, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_Q16W16V16U16, DXGI_FORMAT_R16G16B16A16_SNORM, DXGI_FORMAT_R16G16B16A16_TYPELESS, 4, 8, {16, 16, 16, 16},
        {0, 16, 32, 48}, {0, 16, 32, 48}, D3D9FormatCopy),
    Row(D3DFMT_R16F, DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16_TYPELESS, 4, 2, {16, 0, 0, 0}, {}, {}, D3D9FormatCopy),
    Row(D3DFMT_G16R16F, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_TYPELESS, 4, 4, {16, 16, 0, 0}, {0, 16, 0, 0},
        {0, 16, 0, 0}, D3D9FormatCopy),
    Row(D3DFMT_A16B16G16R16F, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_TYPELESS, 4, 8, {16, 16, 16, 16},
        {0, 16, 32, 48}, {0, 16, 32, 48}, D3D9FormatCopy),
    Row(D3DFMT_R32F, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_TYPELESS, 4, 4, {32, 32, 32, 32}, {0, 32, 64, 96},
        {0, 32, 64, 96}, D3D9FormatCopy),
    Row(D3DFMT_G32R32F, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32_TYPELESS, 4, 8, {32, 32, 32, 32}, {0, 32, 64, 96},
        {0, 32, 64, 96}, D3D9FormatCopy),
    Row(D3DFMT_A32B32G32R32F, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_TYPELESS, 4, 16,
        {32, 32, 32, 32}, {0, 32, 64, 96}, {0, 32, 64, 96}, D3D9FormatCopy),
    Row(D3DFMT_CxV8U8, DXGI_FORMAT_R16G16_UNORM, DXGI_FORMAT_R16G16_TYPELESS, 2, 4, {16, 16, 0, 0}, {0, 16, 0, 0},
        {0, 16, 0, 0}, D3D9FormatDedicated),
    Row(D3DFMT_A1, DXGI_FORMAT_R1_UNORM, DXGI_FORMAT_R1_UNORM, 1, 1, {1, 0, 0, 0}, {}, {}, D3D9FormatDedicated),
    Row(D3DFMT_A2B10G10R10_XR_BIAS, DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM, DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM, 4,
        4, {10, 10, 10, 2}, {0, 10, 20, 30}, {0, 10, 20, 30}, D3D9FormatCopy),
};

// Codes too large to index a table. DXT2 shares BC2 with DXT3, and DXT4 shares BC3 with DXT5: the
// block layout is the same and only the meaning of the colour against alpha (premultiplied or not)
// differs. ATI1 and ATI2 are other codes for BC4 and BC5. The dedicated mode leads these to the
// block copy in ConvertPixels, which recognizes them by view format, so a new block format must
// also be added to the switches there and in GetD3D9CopyLayout.
constexpr D3D9FormatInfo FourCCRows[] = {
    Plain(D3DFMT_DXT1, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_TYPELESS, D3D9FormatDedicated),
    Plain(D3DFMT_DXT2, DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC2_TYPELESS, D3D9FormatDedicated),
    Plain(D3DFMT_DXT3, DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC2_TYPELESS, D3D9FormatDedicated),
    Plain(D3DFMT_DXT4, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC3_TYPELESS, D3D9FormatDedicated),
    Plain(D3DFMT_DXT5, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC3_TYPELESS, D3D9FormatDedicated),
    Plain(static_cast<D3DFORMAT>(FourCC('B', 'C', '4', 'U')), DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_TYPELESS,
          D3D9FormatDedicated),
    Plain(static_cast<D3DFORMAT>(FourCC('B', 'C', '4', 'S')), DXGI_FORMAT_BC4_SNORM, DXGI_FORMAT_BC4_TYPELESS,
          D3D9FormatDedicated),
    Plain(static_cast<D3DFORMAT>(FourCC('B', 'C', '5', 'U')), DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_TYPELESS,
          D3D9FormatDedicated),
    Plain(static_cast<D3DFORMAT>(FourCC('B', 'C', '5', 'S')), DXGI_FORMAT_BC5_SNORM, DXGI_FORMAT_BC5_TYPELESS,
          D3D9FormatDedicated),
    Plain(static_cast<D3DFORMAT>(FourCC('A', 'T', 'I', '1')), DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_TYPELESS,
          D3D9FormatDedicated),
    Plain(static_cast<D3DFORMAT>(FourCC('A', 'T', 'I', '2')), DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_TYPELESS,
          D3D9FormatDedicated),
};

// Spreads DirectRows so that each row sits at the index of its own format number.
constexpr std::array<D3D9FormatInfo, DirectFormatCount> BuildDirectTable()
{
    // Numbers without a row stay all zero, which reads as DXGI_FORMAT_UNKNOWN with no channels.
    // Index 0 is one of them, and GetD3D9FormatInfo uses it as its answer for unknown formats.
    std::array<D3D9FormatInfo, DirectFormatCount> table{};
    // If two rows had the same format, the later one would win. A format at or above
    // DirectFormatCount would index past the array, which a constant expression turns into a
    // compile error.
    for (const D3D9FormatInfo& row : DirectRows) table[row.format] = row;
    return table;
}

// Built by the compiler, so it can be read even while other static objects are still being
// constructed.
constexpr std::array<D3D9FormatInfo, DirectFormatCount> DirectTable = BuildDirectTable();

// An input entry for SurfaceTable, read only while that table is built.
struct FormatPair {
    D3DFORMAT format;
    DXGI_FORMAT dxgi;
};

// The list behind D3DFormatToDXGIFormat, kept apart from DirectRows because the answers differ.
// R8G8B8 is B8G8R8X8 here, but R8G8B8A8 in DirectRows; D24FS8 has a DXGI format here and none
// there. A format that should be known to both lookups needs an entry in both lists.
constexpr FormatPair SurfaceFormats[] = {
    {D3DFMT_R8G8B8, DXGI_FORMAT_B8G8R8X8_UNORM},
    {D3DFMT_A8R8G8B8, DXGI_FORMAT_B8G8R8A8_UNORM},
    {D3DFMT_X8R8G8B8, DXGI_FORMAT_B8G8R8X8_UNORM},
    {D3DFMT_R5G6B5, DXGI_FORMAT_B5G6R5_UNORM},
    {D3DFMT_A8B8G8R8, DXGI_FORMAT_R8G8B8A8_UNORM},
    {D3DFMT_X8B8G8R8, DXGI_FORMAT_B8G8R8X8_UNORM},
    {D3DFMT_G16R16, DXGI_FORMAT_R16G16_UNORM},
    {D3DFMT_A16B16G16R16, DXGI_FORMAT_R16G16B16A16_UNORM},
    {D3DFMT_V8U8, DXGI_FORMAT_R8G8_SNORM},
    {D3DFMT_V16U16, DXGI_FORMAT_R16G16_SNORM},
    {D3DFMT_D16_LOCKABLE, DXGI_FORMAT_D16_UNORM},
    {D3DFMT_D16, DXGI_FORMAT_D16_UNORM},
    {D3DFMT_D32, DXGI_FORMAT_R32_UINT},
    {D3DFMT_D32_LOCKABLE, DXGI_FORMAT_R32_UINT},
    {D3DFMT_INDEX32, DXGI_FORMAT_R32_UINT},
    {D3DFMT_D24S8, DXGI_FORMAT_D24_UNORM_S8_UINT},
    {D3DFMT_D24X8, DXGI_FORMAT_D24_UNORM_S8_UINT},
    {D3DFMT_L16, DXGI_FORMAT_R16_UNORM},
    {D3DFMT_D32F_LOCKABLE, DXGI_FORMAT_D32_FLOAT},
    {D3DFMT_D24FS8, DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
    {D3DFMT_INDEX16, DXGI_FORMAT_R16_UINT},
    {D3DFMT_Q16W16V16U16, DXGI_FORMAT_R16G16B16A16_SNORM},
    {D3DFMT_R16F, DXGI_FORMAT_R16_FLOAT},
    {D3DFMT_G16R16F, DXGI_FORMAT_R16G16_FLOAT},
    {D3DFMT_A16B16G16R16F, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {D3DFMT_R32F, DXGI_FORMAT_R32_FLOAT},
    {D3DFMT_G32R32F, DXGI_FORMAT_R32G32_FLOAT},
    {D3DFMT_A32B32G32R32F, DXGI_FORMAT_R32G32B32A32_FLOAT},
};

constexpr std::array<uint32_t, DirectFormatCount> BuildSurfaceTable()
{
    // Zero is DXGI_FORMAT_UNKNOWN, so a format without a pair, such as D3DFMT_A8, needs no entry
    // of its own.
    std::array<uint32_t, DirectFormatCount> table{};
    for (const FormatPair& pair : SurfaceFormats) table[pair.format] = pair.dxgi;
    return table;
}

// Indexed by format number; callers must check against DirectFormatCount first, as
// D3DFormatToDXGIFormat does.
constexpr std::array<uint32_t, DirectFormatCount> SurfaceTable = BuildSurfaceTable();

// The size of a pixel as the game sees it in the copy, which can differ from the byte count in the
// format's row: R8G8B8 has 24 bits here and 4 bytes there, A4L4 has 8 bits here and 2 bytes there.
// It has to agree with the source step that ConvertPixels uses for the format, for instance 3
// bytes for R8G8B8.
struct FormatBits {
    D3DFORMAT format;
    uint32_t bits;
};

// A8B8G8R8, X8B8G8R8 and A2B10G10R10_XR_BIAS are converted from 32-bit pixels, so their copies have them too.
constexpr FormatBits PixelBits[] = {
    {D3DFMT_R3G3B2, 8},
    {D3DFMT_A8, 8},
    {D3DFMT_P8, 8},
    {D3DFMT_L8, 8},
    {D3DFMT_A4L4, 8},
    {D3DFMT_R5G6B5, 16},
    {D3DFMT_X1R5G5B5, 16},
    {D3DFMT_A1R5G5B5, 16},
    {D3DFMT_A4R4G4B4, 16},
    {D3DFMT_A8R3G3B2, 16},
    {D3DFMT_X4R4G4B4, 16},
    {D3DFMT_A8P8, 16},
    {D3DFMT_A8L8, 16},
    {D3DFMT_V8U8, 16},
    {D3DFMT_L6V5U5, 16},
    {D3DFMT_D16_LOCKABLE, 16},
    {D3DFMT_D15S1, 16},
    {D3DFMT_D16, 16},
    {D3DFMT_L16, 16},
    {D3DFMT_INDEX16, 16},
    {D3DFMT_R16F, 16},
    {D3DFMT_CxV8U8, 16},
    {D3DFMT_R8G8_B8G8, 16},
    {D3DFMT_G8R8_G8B8, 16},
    {D3DFMT_R8G8B8, 24},
    {D3DFMT_A8R8G8B8, 32},
    {D3DFMT_X8R8G8B8, 32},
    {D3DFMT_A2B10G10R10, 32},
    {D3DFMT_G16R16, 32},
    {D3DFMT_A2R10G10B10, 32},
    {D3DFMT_X8L8V8U8, 32},
    {D3DFMT_Q8W8V8U8, 32},
    {D3DFMT_V16U16, 32},
    {D3DFMT_A2W10V10U10, 32},
    {D3DFMT_D32, 32},
    {D3DFMT_D24S8, 32},
    {D3DFMT_D24X8, 32},
    {D3DFMT_D24X4S4, 32},
    {D3DFMT_D32F_LOCKABLE, 32},
    {D3DFMT_D24FS8, 32},
    {D3DFMT_INDEX32, 32},
    {D3DFMT_G16R16F, 32},
    {D3DFMT_R32F, 32},
    {D3DFMT_MULTI2_ARGB8, 32},
    {D3DFMT_YUY2, 32},
    {D3DFMT_UYVY, 32},
    {D3DFMT_A8B8G8R8, 32},
    {D3DFMT_X8B8G8R8, 32},
    {D3DFMT_A2B10G10R10_XR_BIAS, 32},
    {D3DFMT_A16B16G16R16, 64},
    {D3DFMT_Q16W16V16U16, 64},
    {D3DFMT_A16B16G16R16F, 64},
    {D3DFMT_G32R32F, 64},
    {D3DFMT_A32B32G32R32F, 128},
};

}  // namespace

// Always returns a reference into constant tables, valid for the life of the program, and never
// fails. An unknown format gets the all-zero row, so callers can tell it by a view format of
// DXGI_FORMAT_UNKNOWN.
const D3D9FormatInfo& GetD3D9FormatInfo(D3DFORMAT format)
{
    uint32_t value = static_cast<uint32_t>(format);
    // Numbers inside the range end here even if they have no row; their table entry is then zero.
    if (value < DirectFormatCount) return DirectTable[value];
    for (const D3D9FormatInfo& row : FourCCRows)
        if (row.format == value) return row;
    return DirectTable[0];
}

// Gives a typed format, never a typeless one, and DXGI_FORMAT_UNKNOWN for what it does not know.
DXGI_FORMAT D3DFormatToDXGIFormat(D3DFORMAT format)
{
    // These codes lie beyond SurfaceTable and are answered by name. The switch has to come before
    // the range check, which turns down every other code of that size.
    switch (format) {
    case D3DFMT_DXT1:
        return DXGI_FORMAT_BC1_UNORM;
    case D3DFMT_DXT3:
        return DXGI_FORMAT_BC2_UNORM;
    case D3DFMT_DXT5:
        return DXGI_FORMAT_BC3_UNORM;
    case D3DFMT_G8R8_G8B8:
        return DXGI_FORMAT_G8R8_G8B8_UNORM;
    case D3DFMT_R8G8_B8G8:
        return DXGI_FORMAT_R8G8_B8G8_UNORM;
    default:
        break;
    }
    uint32_t value = static_cast<uint32_t>(format);
    // Keeps the table index in range. The cast to unsigned above also sends a negative value here.
    if (value >= DirectFormatCount) return DXGI_FORMAT_UNKNOWN;
    return static_cast<DXGI_FORMAT>(SurfaceTable[value]);
}

// Searches the list from the start; 0 means that the size is not listed. The compressed formats
// are not in it, because their size belongs to a block and not to a pixel, so GetD3D9CopyLayout
// settles those before it asks here.
uint32_t D3D9BitsPerPixel(D3DFORMAT format)
{
    for (const FormatBits& entry : PixelBits)
        if (entry.format == format) return entry.bits;
    return 0;
}

// Describes how one level of the given size lies in system memory. For DXT1 at 10x6 the width
// rounds up to 3 blocks of 8 bytes, a pitch of 24, and the height to 2 rows of blocks. R8G8B8 at
// 5x6 has a pitch of 24 * 5 / 8 = 15 bytes and 6 rows. Rows follow each other without padding.
D3D9CopyLayout GetD3D9CopyLayout(D3DFORMAT format, uint32_t width, uint32_t height)
{
    D3D9CopyLayout layout;
    // A size of zero counts as one, as in ConvertPixels, so a known format gets a layout that is
    // not empty.
    width = width ? width : 1;
    height = height ? height : 1;
    uint32_t bytesPerBlock = 0;
    // The view format decides, so all codes that share a block format, such as DXT4 and DXT5, get
    // the same layout. BC1 and BC4 take 8 bytes for 4x4 pixels, BC2, BC3 and BC5 take 16.
    switch (static_cast<DXGI_FORMAT>(GetD3D9FormatInfo(format).viewFormat)) {
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM:
        bytesPerBlock = 8;
        break;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC5_UNORM:
    case DXGI_FORMAT_BC5_SNORM:
        bytesPerBlock = 16;
        break;
    default:
        break;
    }
    // Still zero for everything that is not block-compressed, which continues with the size per
    // pixel.
    if (bytesPerBlock) {
        layout.blockWidth = 4;
        layout.bytesPerBlock = bytesPerBlock;
        layout.pitch = ((width + 3) / 4) * bytesPerBlock;
        // Counts rows of blocks and not of pixels, so pitch times rows is the whole size for both
        // kinds of format.
        layout.rows = (height + 3) / 4;
        return layout;
    }
    uint32_t bits = D3D9BitsPerPixel(format);
    // An unlisted format gets a default layout, with no pitch worked out for it.
    if (bits == 0) return {};
    layout.bytesPerBlock = bits / 8;
    // The product needs 64 bits: at 128 bits a pixel it passes 32 bits from a width of 33554432.
    // Dividing last keeps the arithmetic in bits until the end.
    layout.pitch = static_cast<uint32_t>((static_cast<uint64_t>(bits) * width) / 8);
    layout.rows = height;
    return layout;
}

}  // namespace tevra
