#pragma once
// The modes of an encoded buffer update, as update commands and read-back replies carry them beside the payload,
// and the layout of the three index forms.

#include <cstdint>

namespace tevra {

enum class CloudBufferCompressionMode : uint32_t {
    NOCOMPRESSION = 0,      // delta coding switched off: the update's bytes as they are
    AUTONOCOMPRESSION = 1,  // the update's bytes as they are: a shadow's first update, or no index form was smaller
    INDEX8_128 = 2,         // 8-bit numbers of the changed 16-byte units
    INDEX16_128 = 3,        // 16-bit numbers of the changed 16-byte units
    INDEX32 = 4,            // 32-bit numbers of the changed 4-byte units
    DYNAMIC_128 = 5,        // run-length stream of unchanged and changed 16-byte units
    DXT5 = 6,               // BC3 blocks of a texture; never made by the delta coder, decoded by DecompressBC3
};

// An index form: u32 tail length, the index list (its length padded to a multiple of 8 where padIndexList), the new
// contents of the changed units in index order, then the tail bytes. The list ends with the number `units` itself
// when the partial last unit (the tail) changed.
struct IndexModeLayout {
    CloudBufferCompressionMode mode;
    uint32_t unitBytes;
    uint32_t entryBytes;
    bool padIndexList;
};

constexpr IndexModeLayout indexModeLayouts[] = {
    {CloudBufferCompressionMode::INDEX8_128, 16, 1, true},
    {CloudBufferCompressionMode::INDEX16_128, 16, 2, true},
    {CloudBufferCompressionMode::INDEX32, 4, 4, false},
};

// The layout of an index mode; null for every other mode.
constexpr const IndexModeLayout* FindIndexModeLayout(CloudBufferCompressionMode mode)
{
    for (const IndexModeLayout& layout : indexModeLayouts) {
        if (layout.mode == mode) return &layout;
    }
    return nullptr;
}

// Bytes that an index list of count entries takes, padding included.
constexpr uint64_t IndexListBytes(const IndexModeLayout& layout, uint64_t count)
{
    uint64_t bytes = layout.entryBytes * count;
    return layout.padIndexList ? (bytes + 7) & ~uint64_t(7) : bytes;
}

// Encoded size of an index form: header word, list, k = count - (tail ? 1 : 0) whole units, tail bytes.
constexpr uint64_t IndexFormSize(const IndexModeLayout& layout, uint64_t count, uint32_t tailLength)
{
    uint64_t wholeUnits = count - (tailLength != 0 ? 1 : 0);
    return 4 + IndexListBytes(layout, count) + layout.unitBytes * wholeUnits + tailLength;
}

// The unit of DYNAMIC_128, and the size of its stream's slots and control groups.
constexpr uint32_t RunStreamSlotBytes = 16;

}  // namespace tevra
