/*
 * Turns rows of Direct3D 9 pixels into the layout of a DXGI format. ConvertPixels picks one of
 * three routes from the mode of the format's table row: a plain copy through CopyRows, a
 * conversion written for that one format, or a repack driven by the row's channel widths and
 * shifts. It returns false when no route fits, and the copying and repacking routes also do so
 * when the source pitch is too short for a row. Nothing is kept between calls, and the caller owns
 * both buffers.
 */
#include "Rendering/D3D9/Resources/D3D9FormatTable.h"
#include "Rendering/DXGI/DxgiFormatInfo.h"

#include <cstring>

namespace tevra {

namespace {

uint16_t Load16(const uint8_t* at)
{
    // memcpy accepts any address, where reading through a cast pointer would need an aligned one
    // and break the aliasing rules.
    uint16_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

uint32_t Load32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void Store16(uint8_t* at, uint16_t value)
{
    std::memcpy(at, &value, sizeof(value));
}

void Store32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, sizeof(value));
}

// Red goes to the lowest address, the byte order of R8G8B8A8. Values are cut to 8 bits, so callers
// scale them to 0 to 255 first.
void StoreRGBA(uint8_t* at, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    at[0] = static_cast<uint8_t>(r);
    at[1] = static_cast<uint8_t>(g);
    at[2] = static_cast<uint8_t>(b);
    at[3] = static_cast<uint8_t>(a);
}

// Runs convert(sourcePixel, destinationPixel) over every pixel, stepping sourceBytes and destinationBytes a pixel.
template <typename Convert>
void ForEachPixel(uint32_t width, uint32_t height, const uint8_t* source, uint64_t sourcePitch, uint32_t sourceBytes,
                  uint8_t* destination, uint64_t destinationPitch, uint32_t destinationBytes, Convert convert)
{
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch is 64-bit, so the row offset is too. Padding after a row's last pixel is
        // neither read nor written.
        const uint8_t* from = source + y * sourcePitch;
        uint8_t* to = destination + y * destinationPitch;
        for (uint32_t x = 0; x < width; ++x) convert(from + x * sourceBytes, to + x * destinationBytes);
    }
}

uint32_t ChannelMask(uint32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, so full width is handled apart. 5 bits give 31,
    // and 0 bits give 0, which drops the channel.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// Moves each channel to its new shift inside a pixel of the same size, without rescaling. For
// A2R10G10B10, red goes from bit 20 to bit 0 and blue the other way, so 0xC0000001 (alpha 3, blue
// 1) becomes 0xC0100000. Bits that belong to no channel come out as zero.
template <typename Word>
void RepackChannels(const D3D9FormatInfo& row, uint32_t width, uint32_t height, const uint8_t* source,
                    uint64_t sourcePitch, uint8_t* destination, uint64_t destinationPitch)
{
    ForEachPixel(width, height, source, sourcePitch, sizeof(Word), destination, destinationPitch, sizeof(Word),
                 [&](const uint8_t* from, uint8_t* to) {
                     Word pixel;
                     std::memcpy(&pixel, from, sizeof(Word));
                     uint32_t out = 0;
                     for (uint32_t channel = 0; channel < row.channels; ++channel) {
                         uint32_t value = (static_cast<uint32_t>(pixel) >> row.sourceShift[channel]) &
                                          ChannelMask(row.bits[channel]);
                         out |= value << row.destinationShift[channel];
                     }
                     Word packed = static_cast<Word>(out);
                     std::memcpy(to, &packed, sizeof(Word));
                 });
}

// Decides by the view format of the table row, so DXT2 and DXT3, which share BC2, are both
// accepted. A code without a row has an unknown view and gives false.
bool IsBlockFourCC(uint32_t format)
{
    switch (static_cast<DXGI_FORMAT>(GetD3D9FormatInfo(static_cast<D3DFORMAT>(format)).viewFormat)) {
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM:
    case DXGI_FORMAT_BC5_UNORM:
    case DXGI_FORMAT_BC5_SNORM:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ConvertPixels passes one packed row as the element and the row pitch as the stride. The two
// buffers must not overlap, since memcpy does the work.
void CopyRows(uint64_t elementSize, uint64_t elementCount, uint64_t groupCount, const void* source,
              uint64_t sourceStride, uint64_t sourceGroupPitch, void* destination, uint64_t destinationStride,
              uint64_t destinationGroupPitch)
{
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    uint64_t packedGroup = elementSize * elementCount;
    // One memcpy can replace the loop only when neither side has gaps. 64 rows of 256 bytes with
    // both strides 256 are a single copy of 16384 bytes; a destination stride of 512 takes 64
    // copies of 256.
    if (sourceStride == elementSize && destinationStride == elementSize && sourceGroupPitch == packedGroup &&
        destinationGroupPitch == packedGroup) {
        std::memcpy(to, from, packedGroup * groupCount);
        return;
    }
    for (uint64_t group = 0; group < groupCount; ++group) {
        for (uint64_t element = 0; element < elementCount; ++element)
            std::memcpy(to + group * destinationGroupPitch + element * destinationStride,
                        from + group * sourceGroupPitch + element * sourceStride, elementSize);
    }
}

bool ConvertPixels(const D3D9FormatInfo& row, const DxgiFormatInfo& dxgi, uint32_t width, uint32_t height,
                   const void* sourceBytes, uint64_t sourceRowPitch, uint64_t, void* destinationBytes,
                   uint64_t& destinationRowPitch, uint64_t& destinationSlicePitch)
{
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    // Guards the divisions below.
    if (dxgi.blockWidth == 0 || dxgi.blockHeight == 0) return false;
    // Rounds up to whole blocks: a width of 5 with 4-pixel blocks of 8 bytes is 2 blocks, a packed
    // row of 16 bytes.
    uint64_t blocksAcross = (width + dxgi.blockWidth - 1) / dxgi.blockWidth;
    uint64_t blocksDown = (height + dxgi.blockHeight - 1) / dxgi.blockHeight;
    uint64_t packedRow = blocksAcross * dxgi.bytesPerBlock;
    // A zero in either pitch asks for defaults: both are raised to at least the packed size and
    // handed back through the references. Two nonzero pitches are used as given, so the row pitch
    // must then hold a packed row.
    if (destinationRowPitch == 0 || destinationSlicePitch == 0) {
        if (destinationRowPitch < packedRow) destinationRowPitch = packedRow;
        if (destinationSlicePitch < blocksDown * packedRow) destinationSlicePitch = blocksDown * packedRow;
    }
    const auto* source = static_cast<const uint8_t*>(sourceBytes);
    auto* destination = static_cast<uint8_t*>(destinationBytes);
    uint64_t pitch = destinationRowPitch;

    if (row.mode & D3D9FormatCopy) {
        // A Direct3D 9 row must hold what is copied; formats whose pixels differ in size are never copied.
        if (packedRow > sourceRowPitch) return false;
        CopyRows(packedRow, blocksDown, 1, source, sourceRowPitch, packedRow * blocksDown, destination, pitch,
                 pitch * blocksDown);
        return true;
    }

    if (row.mode & D3D9FormatDedicated) {
        switch (static_cast<D3DFORMAT>(row.format)) {
        case D3DFMT_R8G8B8:
            // The 24-bit pixel lies in memory as blue, green, red, hence the reversed indices.
            ForEachPixel(width, height, source, sourceRowPitch, 3, destination, pitch, 4,
                         [](const uint8_t* from, uint8_t* to) { StoreRGBA(to, from[2], from[1], from[0], 255); });
            return true;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: {
            // Multiplying 4 bits by 17 repeats them, so 15 becomes 255. 0x8F04 gives red 255,
            // green 0, blue 68 and alpha 136, or alpha 255 for X4R4G4B4.
            bool opaque = row.format == D3DFMT_X4R4G4B4;
            ForEachPixel(width, height, source, sourceRowPitch, 2, destination, pitch, 4,
                         [opaque](const uint8_t* from, uint8_t* to) {
                             uint32_t p = Load16(from);
                             StoreRGBA(to, ((p >> 8) & 15) * 17, ((p >> 4) & 15) * 17, (p & 15) * 17,
                                       opaque ? 255 : ((p >> 12) & 15) * 17);
                         });
            return true;
        }
        case D3DFMT_X1R5G5B5:
            ForEachPixel(width, height, source, sourceRowPitch, 2, destination, pitch, 2,
                         [](const uint8_t* from, uint8_t* to) { Store16(to, Load16(from) | 0x8000); });
            return true;
        case D3DFMT_X8B8G8R8:
            ForEachPixel(width, height, source, sourceRowPitch, 4, destination, pitch, 4,
                         [](const uint8_t* from, uint8_t* to) { Store32(to, Load32(from) | 0xFF000000u); });
            return true;
        case D3DFMT_R3G3B2:
            ForEachPixel(
                width, height, source, sourceRowPitch, 1, destination, pitch, 2, [](const uint8_t* from, uint8_t* to) {
                    // Scales each channel to its full range in 5:6:5: red 7 * 9 / 2 is 31, green 7
                    // * 9 is 63 and blue 3 * 21 / 2 is 31, so 0xFF becomes 0xFFFF.
                    uint32_t r3 = (from[0] >> 5) & 7, g3 = (from[0] >> 2) & 7, b2 = from[0] & 3;
                    Store16(to, static_cast<uint16_t>((((r3 * 9) >> 1) << 11) | ((g3 * 9) << 5) | ((b2 * 21) >> 1)));
                });
            return true;
        case D3DFMT_A8R3G3B2:
            ForEachPixel(width, height, source, sourceRowPitch, 2, destination, pitch, 4,
                         [](const uint8_t* from, uint8_t* to) {
                             // Colour is in the low byte and alpha in the high one. The largest
                             // inputs reach 255 exactly: 7 * 73 / 2 and 3 * 85.
                             uint32_t r3 = (from[0] >> 5) & 7, g3 = (from[0] >> 2) & 7, b2 = from[0] & 3;
                             StoreRGBA(to, (r3 * 73) >> 1, (g3 * 73) >> 1, b2 * 85, from[1]);
                         });
            return true;
        case D3DFMT_L8:
            ForEachPixel(width, height, source, sourceRowPitch, 1, destination, pitch, 4,
                         [](const uint8_t* from, uint8_t* to) { StoreRGBA(to, from[0], from[0], from[0], 255); });
            return true;
        case D3DFMT_A8L8:
            ForEachPixel(width, height, source, sourceRowPitch, 2, destination, pitch, 4,
                         [](const uint8_t* from, uint8_t* to) { StoreRGBA(to, from[0], from[0], from[0], from[1]); });
            return true;
        case D3DFMT_A4L4:
            ForEachPixel(width, height, source, sourceRowPitch, 1, destination, pitch, 2,
                         [](const uint8_t* from, uint8_t* to) {
                             // Luminance, the low nibble, goes to the red byte and alpha to the
                             // green one: 0x3C becomes 204, 51.
                             to[0] = static_cast<uint8_t>((from[0] & 15) * 17);
                             to[1] = static_cast<uint8_t>((from[0] >> 4) * 17);
                         });
            return true;
        default:
            break;
        }
        // Compressed blocks hold the same bytes in both APIs, so whole rows of blocks are copied.
        if (IsBlockFourCC(row.format)) {
            if (packedRow > sourceRowPitch) return false;
            CopyRows(packedRow, blocksDown, 1, source, sourceRowPitch, packedRow * blocksDown, destination, pitch,
                     pitch * blocksDown);
            return true;
        }
        // Palettes, L6V5U5, A1 and CxV8U8 are not converted.
        return false;
    }

    // Table rows without channels fail this test and the next one, and end in false.
    if (row.bytesPerPixel == 4 && row.channels >= 2 && row.channels <= 4) {
        // ULL keeps the product in 64 bits; a width of 0x40000000 would otherwise wrap to 0 and
        // pass.
        if (width * 4ULL > sourceRowPitch) return false;
        RepackChannels<uint32_t>(row, width, height, source, sourceRowPitch, destination, pitch);
        return true;
    }
    if (row.bytesPerPixel == 2 && row.channels >= 2 && row.channels <= 4) {
        if (width * 2ULL > sourceRowPitch) return false;
        RepackChannels<uint16_t>(row, width, height, source, sourceRowPitch, destination, pitch);
        return true;
    }
    return false;
}

}  // namespace tevra
