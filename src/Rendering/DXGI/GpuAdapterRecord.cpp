/*
 * Builds the canned adapter's answers at compile time and serves lookups from them. CapsRows lists
 * the format capabilities compactly, one row for all formats that share them, and BuildRecord
 * spreads each row over the per-format words of Record. Display modes are made the same way:
 * BuildModes crosses ModeFormats with ModeSizes into Modes, whose grouping by format
 * DisplayModesOf relies on. The data is constant after compilation, so the lookups need no set-up
 * call and no locking.
 */
#include "Rendering/DXGI/GpuAdapterRecord.h"

#include <array>

namespace tevra {

namespace {

// Multisample quality levels by sample count: A has one level for one sample only, B and C also have levels for
// 2, 4 and 8 samples.
enum class Quality { None, A, B, C };

// Marks the unused tail of a row. It cannot be 0, because 0 is DXGI_FORMAT_UNKNOWN, which has a
// row of its own.
constexpr int EndOfFormats = -1;

struct CapsRow {
    uint32_t support;
    uint32_t support2;
    Quality quality;
    std::array<int, 16> formats;
};

// Takes up to 16 format numbers. A longer list would write past the array, which a constant
// expression may not do, so the table would not compile.
template <typename... Formats>
constexpr CapsRow Row(uint32_t support, uint32_t support2, Quality quality, Formats... formats)
{
    CapsRow row{support, support2, quality, {}};
    row.formats.fill(EndOfFormats);
    size_t at = 0;
    ((row.formats[at++] = formats), ...);
    // The comma fold stores the arguments from left to right, overwriting the end marks from the
    // front; Row(..., 3, 4, 17, 18) leaves 12 marks behind them.
    return row;
}

// The last arguments are DXGI_FORMAT values, 28 being R8G8B8A8_UNORM for example. The order of the
// rows has no meaning, but each format must stay in exactly one of them; formats without any
// support are listed too, with zero bits and Quality::None.
constexpr CapsRow CapsRows[] = {
    Row(0x00020001, 0x00, Quality::A, 0),
    Row(0x001210F0, 0x00, Quality::B, 1, 9, 15, 23, 27, 33, 39, 48, 60, 90, 92),
    Row(0x02F6F3FB, 0x80, Quality::B, 2, 16),
    Row(0x027251FB, 0x80, Quality::B, 3, 4, 17, 18),
    Row(0x001210F0, 0x00, Quality::A, 5),
    Row(0x005611FB, 0x00, Quality::A, 6),
    Row(0x005211FB, 0x00, Quality::A, 7, 8),
    Row(0x02FEF3F3, 0x80, Quality::B, 10),
    Row(0x02F6F3F3, 0x80, Quality::B, 11, 13, 31, 34, 35, 37, 49, 51, 61, 63),
    Row(0x027251F3, 0x80, Quality::B, 12, 14, 25, 30, 32, 36, 38, 50, 52, 62, 64),
    Row(0x001210B0, 0x00, Quality::B, 19, 44),
    Row(0x003310B0, 0x00, Quality::B, 20, 40, 45),
    Row(0x04D217B0, 0x00, Quality::A, 21, 46),
    Row(0x005211B0, 0x00, Quality::A, 22, 47),
    Row(0x03FEF3F3, 0x80, Quality::B, 24, 28),
    Row(0x02E6F3F3, 0x80, Quality::B, 26),
    Row(0x01FEF3F0, 0x00, Quality::B, 29, 91),
    Row(0x06F6F7FB, 0xC8, Quality::B, 41),
    Row(0x027251FF, 0xFF, Quality::B, 42),
    Row(0x027251FB, 0xFF, Quality::B, 43),
    Row(0x001210F0, 0x00, Quality::C, 53),
    Row(0x02F6F3F3, 0x80, Quality::C, 54, 58),
    Row(0x003310B0, 0x00, Quality::C, 55),
    Row(0x06F6F7F3, 0x80, Quality::C, 56),
    Row(0x027251F7, 0x80, Quality::C, 57),
    Row(0x027251F3, 0x80, Quality::C, 59),
    Row(0x02E6F3F0, 0x80, Quality::B, 65),
    Row(0x00000000, 0x00, Quality::None, 66, 85, 86),
    Row(0x008213F0, 0x00, Quality::A, 67, 68, 69),
    Row(0x001210E0, 0x00, Quality::A, 70, 73, 76, 79, 82, 94, 97),
    Row(0x009213E0, 0x00, Quality::A, 71, 72, 74, 75, 77, 78, 80, 81, 83, 84, 95, 96, 98, 99),
    Row(0x01FEF3F3, 0x00, Quality::B, 87),
    Row(0x00F6F3F3, 0x00, Quality::B, 88),
    Row(0x011A0020, 0x00, Quality::A, 89),
    Row(0x00F6F3F0, 0x00, Quality::B, 93),
};

// Writes only the words of the sample counts that have levels and leaves the others as they are,
// so words must come in zeroed. For Quality::B the 8-sample entry goes to word 2 + 8 = 10 and
// holds 33.
constexpr void SetQuality(uint32_t (&words)[FormatCapsWords], Quality quality)
{
    constexpr uint32_t B[] = {1, 3, 17, 33};
    constexpr uint32_t C[] = {1, 3, 8, 16};
    constexpr uint32_t Samples[] = {1, 2, 4, 8};
    if (quality == Quality::None) return;
    if (quality == Quality::A) {
        words[FormatCapsQualityBase + 1] = 1;
        return;
    }
    for (size_t i = 0; i < std::size(Samples); ++i) {
        words[FormatCapsQualityBase + Samples[i]] = quality == Quality::B ? B[i] : C[i];
    }
}

constexpr GpuAdapterRecord BuildRecord()
{
    GpuAdapterRecord record{
        .adapter = {.Description = L"NVIDIA GeForce GTX 560 Ti  ",
                    .VendorId = 0x10DE,
                    .DeviceId = 0x1200,
                    .SubSysId = 0x35151458,
                    .Revision = 0xA1,
                    .DedicatedVideoMemory = 1025966080,
                    .DedicatedSystemMemory = 0,
                    .SharedSystemMemory = 3221106688,
                    .AdapterLuid = {.LowPart = 0, .HighPart = 51641}},
        .output = {.DeviceName = L"\\\\.\\DISPLAY1",
                   .DesktopCoordinates = {.left = 0, .top = 0, .right = 1920, .bottom = 1080},
                   .AttachedToDesktop = TRUE,
                   .Rotation = DXGI_MODE_ROTATION_IDENTITY,
                   .Monitor = nullptr},
        .formatCaps = {},
    };
    // Format 28 comes from the row with 0x03FEF3F3, 0x80 and Quality::B: words 0 and 1 take the
    // two masks, and words 3, 4, 6 and 10 take 1, 3, 17 and 33. The rest keep the zeros of the
    // initialiser, which is the answer for unsupported sample counts.
    for (const CapsRow& row : CapsRows) {
        for (int format : row.formats) {
            if (format == EndOfFormats) break;
            record.formatCaps[format][0] = row.support;
            record.formatCaps[format][1] = row.support2;
            SetQuality(record.formatCaps[format], row.quality);
        }
    }
    return record;
}

// The rows name every format of the table once.
constexpr bool RowsCoverEachFormatOnce()
{
    // Counts instead of marking, so that a format left out (0) and one listed twice (2) both fail.
    // A repeat would otherwise go unnoticed, the later row overwriting the earlier one's masks.
    int seen[DxgiFormatCount] = {};
    for (const CapsRow& row : CapsRows) {
        for (int format : row.formats) {
            if (format == EndOfFormats) break;
            // Must precede the increment, which uses format as an index.
            if (format < 0 || format >= int(DxgiFormatCount)) return false;
            ++seen[format];
        }
    }
    for (int count : seen) {
        if (count != 1) return false;
    }
    return true;
}
static_assert(RowsCoverEachFormatOnce());

constexpr GpuAdapterRecord Record = BuildRecord();

// The order fixes where each format's group starts in Modes: B8G8R8A8_UNORM is entry 2, so its
// modes are 24 to 35.
constexpr DXGI_FORMAT ModeFormats[] = {
    DXGI_FORMAT_R8G8B8A8_UNORM,
    DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
    DXGI_FORMAT_B8G8R8A8_UNORM,
    DXGI_FORMAT_B8G8R8A8_UNORM_SRGB,
    DXGI_FORMAT_R16G16B16A16_FLOAT,
    DXGI_FORMAT_R10G10B10A2_UNORM,
    DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM,
};

struct ModeSize {
    UINT width;
    UINT height;
};

// An extra size fails to compile, but a missing one would silently become a 0 x 0 mode in each
// group, so DisplayModesPerFormat has to change together with this list.
constexpr ModeSize ModeSizes[DisplayModesPerFormat] = {
    {800, 600},   {1024, 768},  {1152, 864},  {1280, 1024}, {1600, 900}, {1600, 1024},
    {1600, 1200}, {1680, 1050}, {1920, 1200}, {720, 480},   {1280, 720}, {1920, 1080},
};

// 7 formats times 12 sizes give 84. With this equality BuildModes fills its array exactly, with no
// write past the end and no empty mode left over.
static_assert(std::size(ModeFormats) * DisplayModesPerFormat == DisplayModeCount);

constexpr std::array<DXGI_MODE_DESC, DisplayModeCount> BuildModes()
{
    std::array<DXGI_MODE_DESC, DisplayModeCount> modes{};
    size_t at = 0;
    // The format has to be the outer loop: it keeps the modes of one format next to each other, so
    // that DisplayModesOf can return them as one span.
    for (DXGI_FORMAT format : ModeFormats) {
        for (const ModeSize& size : ModeSizes) {
            modes[at++] = {.Width = size.width,
                           .Height = size.height,
                           .RefreshRate = {.Numerator = 60, .Denominator = 1},
                           .Format = format,
                           .ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE,
                           .Scaling = DXGI_MODE_SCALING_UNSPECIFIED};
        }
    }
    return modes;
}

constexpr std::array<DXGI_MODE_DESC, DisplayModeCount> Modes = BuildModes();

}  // namespace

const GpuAdapterRecord& CannedAdapterRecord()
{
    return Record;
}

uint32_t CannedFormatSupport(uint32_t format)
{
    return format < DxgiFormatCount ? Record.formatCaps[format][0] : 0;
}

uint32_t CannedFormatSupport2(uint32_t format)
{
    return format < DxgiFormatCount ? Record.formatCaps[format][1] : 0;
}

uint32_t CannedMultisampleQualityLevels(uint32_t format, uint32_t sampleCount)
{
    // A count of 32 reads word 34, the last one. A count of 0 is let through and reads word 2,
    // which SetQuality never writes, so it answers 0.
    if (format >= DxgiFormatCount || sampleCount > MaxFormatCapsSamples) return 0;
    return Record.formatCaps[format][FormatCapsQualityBase + sampleCount];
}

std::span<const DXGI_MODE_DESC> DisplayModeTable()
{
    return Modes;
}

std::span<const DXGI_MODE_DESC> DisplayModesOf(DXGI_FORMAT format)
{
    // Formats are compared exactly, so a typeless relative of a listed format finds nothing. The
    // span points into static storage and stays valid for the life of the process.
    for (size_t group = 0; group < std::size(ModeFormats); ++group) {
        if (ModeFormats[group] == format) {
            return std::span<const DXGI_MODE_DESC>(Modes).subspan(group * DisplayModesPerFormat, DisplayModesPerFormat);
        }
    }
    return {};
}

}  // namespace tevra
