#include "Compression/CloudBufferCompression.h"

#include "Compression/BufferUpdateDecoder.h"
#include "Compression/CompressionFault.h"
#include "Compression/RunStream.h"
#include "Compression/VectorCompare.h"

#include <algorithm>
#include <cstring>

namespace tevra {
namespace {

using Mode = CloudBufferCompressionMode;

// The automatic choice keeps index lists small: 8-bit indices up to 256 units of 16 bytes, 16-bit ones up to 65,536
// units, and above that a stream whose size grows with the number of changed runs rather than the buffer's size.
// An index therefore always fits its entry: a raised mode only ever widens the entries.
struct AutomaticChoice {
    uint32_t largestSize;
    Mode mode;
};
constexpr AutomaticChoice automaticChoices[] = {
    {4096, Mode::INDEX8_128},
    {1048576, Mode::INDEX16_128},
    {0xFFFFFFFF, Mode::DYNAMIC_128},
};

Mode AutomaticChoiceFor(uint32_t size)
{
    for (const AutomaticChoice& choice : automaticChoices) {
        if (size <= choice.largestSize) return choice.mode;
    }
    return Mode::DYNAMIC_128;
}

// offset + length <= limit without wrapping.
bool Fits(uint64_t offset, uint64_t length, uint64_t limit)
{
    return offset + length <= limit;
}

void PutU32(std::byte* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}

template <typename Entry>
void PutEntry(std::byte* list, uint32_t i, uint32_t value)
{
    Entry entry = static_cast<Entry>(value);
    std::memcpy(list + size_t(i) * sizeof(Entry), &entry, sizeof(Entry));
}

template <typename Entry>
uint32_t GetEntry(const std::byte* list, uint32_t i)
{
    Entry entry;
    std::memcpy(&entry, list + size_t(i) * sizeof(Entry), sizeof(Entry));
    return entry;
}

// The index list of 16-byte units: the numbers of the units of data that differ from shadow, then the tail's number
// when the tail differs. Returns the list's length.
template <typename Entry>
uint32_t ListChanged16(const uint8_t* shadow, const uint8_t* data, uint32_t size, std::byte* list, uint32_t& tailLength)
{
    const uint32_t units = size / 16;
    uint32_t n = 0, i = 0;
    for (; i + 4 <= units; i += 4) {
        if (Equal64(shadow + size_t(i) * 16, data + size_t(i) * 16)) continue;
        for (uint32_t j = i; j < i + 4; ++j) {
            if (!Equal16(shadow + size_t(j) * 16, data + size_t(j) * 16)) PutEntry<Entry>(list, n++, j);
        }
    }
    for (; i < units; ++i) {
        if (!Equal16(shadow + size_t(i) * 16, data + size_t(i) * 16)) PutEntry<Entry>(list, n++, i);
    }
    const uint32_t tail = size % 16, at = units * 16;
    tailLength = 0;
    if (tail && std::memcmp(shadow + at, data + at, tail) != 0) {
        PutEntry<Entry>(list, n++, units);
        tailLength = tail;
    }
    return n;
}

// The index list of 4-byte units, four units to a vector compare.
uint32_t ListChanged4(const uint8_t* shadow, const uint8_t* data, uint32_t size, std::byte* list, uint32_t& tailLength)
{
    const uint32_t units = size / 4;
    uint32_t n = 0, i = 0;
    for (; i + 4 <= units; i += 4) {
        uint32_t equal = EqualByteMask(shadow + size_t(i) * 4, data + size_t(i) * 4);
        if (equal == 0xFFFF) continue;
        for (uint32_t j = 0; j < 4; ++j) {
            if (((equal >> (4 * j)) & 0xF) != 0xF) PutEntry<uint32_t>(list, n++, i + j);
        }
    }
    for (; i < units; ++i) {
        if (std::memcmp(shadow + size_t(i) * 4, data + size_t(i) * 4, 4) != 0) PutEntry<uint32_t>(list, n++, i);
    }
    const uint32_t tail = size % 4, at = units * 4;
    tailLength = 0;
    if (tail && std::memcmp(shadow + at, data + at, tail) != 0) {
        PutEntry<uint32_t>(list, n++, units);
        tailLength = tail;
    }
    return n;
}

// The run stream in one pass: each changed unit goes into its literal slot and into the shadow at once, so no second
// pass over the data is needed. Returns the stream's length, 0 when nothing changed.
uint32_t EncodeRunStream(uint8_t* shadow, const uint8_t* data, uint32_t size, std::byte* stream)
{
    RunStreamWriter writer(stream);
    const uint32_t units = size / 16;
    bool changed = false;
    uint32_t i = 0;
    while (i < units) {
        if (Equal16(shadow + size_t(i) * 16, data + size_t(i) * 16)) {
            uint32_t run = 1;
            for (++i; i < units && run < 127 && Equal16(shadow + size_t(i) * 16, data + size_t(i) * 16); ++i) ++run;
            writer.PutControl(static_cast<uint8_t>(run));
            continue;
        }
        std::byte* control = writer.ReserveControl();
        uint32_t run = 0;
        do {
            std::memcpy(writer.NextLiteral(), data + size_t(i) * 16, 16);
            std::memcpy(shadow + size_t(i) * 16, data + size_t(i) * 16, 16);
            ++run;
            ++i;
        } while (i < units && run < 128 && !Equal16(shadow + size_t(i) * 16, data + size_t(i) * 16));
        *control = std::byte(static_cast<uint8_t>(256 - run));  // -run as a signed byte
        changed = true;
    }
    writer.PutControl(0);
    const uint32_t tail = size % 16, at = units * 16;
    if (tail && std::memcmp(shadow + at, data + at, tail) != 0) {
        writer.PutControl(static_cast<uint8_t>(tail));
        for (uint32_t b = 0; b < tail; ++b) writer.PutControl(data[at + b]);
        std::memcpy(shadow + at, data + at, tail);
        changed = true;
    } else {
        writer.PutControl(0);
    }
    return changed ? writer.Length() : 0;
}

// Appends the new contents of the listed units after the list and copies them into the shadow. The list was
// written by Compress into the caller's memory, so every entry is checked against the update once more.
template <typename Entry>
bool WriteIndexedUnits(const IndexModeLayout& layout, uint32_t count, uint32_t tailLength, const uint8_t* data,
                       uint32_t size, uint8_t* shadow, std::byte* out)
{
    const uint32_t unitBytes = layout.unitBytes;
    PutU32(out, tailLength);
    const std::byte* list = out + 4;
    const size_t listBytes = IndexListBytes(layout, count);
    std::memset(out + 4 + size_t(count) * sizeof(Entry), 0, listBytes - size_t(count) * sizeof(Entry));
    std::byte* units = out + 4 + listBytes;
    const uint32_t wholeUnits = count - (tailLength ? 1 : 0);
    for (uint32_t i = 0; i < wholeUnits; ++i) {
        uint64_t at = uint64_t(GetEntry<Entry>(list, i)) * unitBytes;
        if (!Fits(at, unitBytes, size)) return false;
        std::memcpy(units + size_t(i) * unitBytes, data + at, unitBytes);
        std::memcpy(shadow + at, data + at, unitBytes);
    }
    if (tailLength) {
        uint64_t at = uint64_t(GetEntry<Entry>(list, wholeUnits)) * unitBytes;
        if (!Fits(at, tailLength, size)) return false;
        std::memcpy(units + size_t(wholeUnits) * unitBytes, data + at, tailLength);
        std::memcpy(shadow + at, data + at, tailLength);
    }
    return true;
}

}  // namespace

bool CloudBufferCompression::Initialize(uint32_t newSize)
{
    if (newSize == 0) {
        COMPRESSION_FAULT();
        return false;
    }
    if (state == State::Encoded) {  // an encoding was never written
        COMPRESSION_FAULT();
        return false;
    }
    if (shadow) {
        if (newSize != size) {
            COMPRESSION_FAULT();
            return false;
        }
    } else {
        if (!shadow.Allocate(newSize)) {
            COMPRESSION_FAULT();
            return false;
        }
        // Not valid yet (the first update still goes whole); zeroed so that nothing reads stale heap memory.
        std::memset(shadow.Data(), 0, newSize);
        size = newSize;
    }
    state = State::Ready;
    requestedMode = AutomaticMode;
    return true;
}

bool CloudBufferCompression::SetData(const void* data, uint32_t dataSize)
{
    if (state == State::Encoded || !shadow || dataSize != size || !data) {
        COMPRESSION_FAULT();
        return false;
    }
    std::memmove(shadow.Data(), data, size);
    valid = true;
    return true;
}

bool CloudBufferCompression::Clear(uint32_t clearSize)
{
    if (state == State::Encoded || !shadow || clearSize != size) {
        COMPRESSION_FAULT();
        return false;
    }
    std::memset(shadow.Data(), 0, size);
    valid = true;
    return true;
}

bool CloudBufferCompression::CopyRegion(uint32_t dstOffset, const CloudBufferCompression& src, uint32_t srcOffset,
                                        uint32_t length)
{
    if (!shadow || !Fits(dstOffset, length, size)) {
        COMPRESSION_FAULT();
        return false;
    }
    if (!src.shadow || !Fits(srcOffset, length, src.size)) {
        COMPRESSION_FAULT();
        return false;
    }
    // Copied first: the source may be this very shadow, around the region that is about to be zeroed.
    std::memmove(shadow.Data() + dstOffset, src.shadow.Data() + srcOffset, length);
    if (!valid) {
        ZeroOutside(dstOffset, length);
        valid = true;
    }
    return true;
}

uint32_t CloudBufferCompression::Compress(uint32_t offset, const void* data, uint32_t updateSize,
                                          std::span<std::byte> out)
{
    encodedOffset = offset;
    encodedSize = updateSize;
    tailLength = 0;
    if (state != State::Ready) {
        COMPRESSION_FAULT();
        return NothingToSend();
    }
    state = State::Encoded;
    if (updateSize == 0) return NothingToSend();
    const uint64_t room = MaxEncodedSize(updateSize);
    if (!shadow || !data || !Fits(offset, updateSize, size) || out.size() < room || room > 0xFFFFFFFF) {
        COMPRESSION_FAULT();
        return NothingToSend();
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    if (requestedMode == 0) {
        // Delta coding is off: BeginMap handed out the shadow itself, so the data is normally there already.
        if (!valid) ZeroOutside(offset, updateSize);
        valid = true;
        mode = static_cast<uint32_t>(CloudBufferCompressionMode::NOCOMPRESSION);
        count = updateSize;
        return count;
    }
    if (!valid) {
        ZeroOutside(offset, updateSize);
        valid = true;
        mode = static_cast<uint32_t>(CloudBufferCompressionMode::AUTONOCOMPRESSION);
        count = updateSize;
        return count;
    }

    const uint32_t chosen = std::max(static_cast<int32_t>(AutomaticChoiceFor(updateSize)), requestedMode);
    mode = chosen;
    uint8_t* target = shadow.Data() + offset;
    std::byte* body = out.data() + 4;  // the first word is WriteCompressed's
    switch (static_cast<CloudBufferCompressionMode>(chosen)) {
    case CloudBufferCompressionMode::INDEX8_128:
        count = ListChanged16<uint8_t>(target, bytes, updateSize, body, tailLength);
        break;
    case CloudBufferCompressionMode::INDEX16_128:
        count = ListChanged16<uint16_t>(target, bytes, updateSize, body, tailLength);
        break;
    case CloudBufferCompressionMode::INDEX32:
        count = ListChanged4(target, bytes, updateSize, body, tailLength);
        break;
    case CloudBufferCompressionMode::DYNAMIC_128:
        count = EncodeRunStream(target, bytes, updateSize, body);
        break;
    default:
        COMPRESSION_FAULT();
        return NothingToSend();
    }
    // An index form that is not smaller goes raw instead; so does an unchanged update of 4 bytes or fewer, whose
    // empty index form still takes its 4-byte header. A run stream goes whatever its length.
    if (chosen != static_cast<uint32_t>(CloudBufferCompressionMode::DYNAMIC_128) && EncodedSize() >= updateSize) {
        mode = static_cast<uint32_t>(CloudBufferCompressionMode::AUTONOCOMPRESSION);
        count = updateSize;
        tailLength = 0;
    }
    if (count == 0) return NothingToSend();
    return count;
}

uint32_t CloudBufferCompression::NothingToSend()
{
    state = State::Idle;
    mapCopyOutstanding = false;
    mode = static_cast<uint32_t>(CloudBufferCompressionMode::AUTONOCOMPRESSION);
    count = 0;
    tailLength = 0;
    return 0;
}

void CloudBufferCompression::ZeroOutside(uint32_t offset, uint32_t length)
{
    std::memset(shadow.Data(), 0, offset);
    std::memset(shadow.Data() + offset + length, 0, size - offset - length);
}

uint64_t CloudBufferCompression::EncodedSize() const
{
    const auto current = static_cast<CloudBufferCompressionMode>(mode);
    if (const IndexModeLayout* layout = FindIndexModeLayout(current)) return IndexFormSize(*layout, count, tailLength);
    switch (current) {
    case CloudBufferCompressionMode::NOCOMPRESSION:
    case CloudBufferCompressionMode::AUTONOCOMPRESSION:
        return count;
    case CloudBufferCompressionMode::DYNAMIC_128:
        return uint64_t(count) + 4;
    default:
        COMPRESSION_FAULT();
        return 0;
    }
}

uint32_t CloudBufferCompression::GetCompressedSize() const
{
    // Below MaxEncodedSize of the update, which Compress keeps within 32 bits.
    return static_cast<uint32_t>(EncodedSize());
}

bool CloudBufferCompression::WriteCompressed(uint32_t offset, const void* data, uint32_t updateSize,
                                             std::span<std::byte> out)
{
    state = State::Idle;
    if (!shadow || offset != encodedOffset || updateSize != encodedSize) {
        COMPRESSION_FAULT();
        return false;
    }
    const CloudBufferCompressionMode written = static_cast<CloudBufferCompressionMode>(mode);
    const IndexModeLayout* layout = FindIndexModeLayout(written);
    if (written > CloudBufferCompressionMode::DYNAMIC_128) {
        COMPRESSION_FAULT();  // nothing encoded since the last write
        return false;
    }
    if (out.size() < EncodedSize() || (count && !data)) {
        COMPRESSION_FAULT();
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t* target = shadow.Data() + offset;
    bool ok = true;
    switch (written) {
    case CloudBufferCompressionMode::NOCOMPRESSION:
    case CloudBufferCompressionMode::AUTONOCOMPRESSION:
        // count is 0 after an update that changed nothing, whose data may already be gone.
        if (count) {
            std::memcpy(out.data(), bytes, count);
            if (target != bytes) std::memmove(target, bytes, count);
        }
        break;
    case CloudBufferCompressionMode::INDEX8_128:
        ok = WriteIndexedUnits<uint8_t>(*layout, count, tailLength, bytes, updateSize, target, out.data());
        break;
    case CloudBufferCompressionMode::INDEX16_128:
        ok = WriteIndexedUnits<uint16_t>(*layout, count, tailLength, bytes, updateSize, target, out.data());
        break;
    case CloudBufferCompressionMode::INDEX32:
        ok = WriteIndexedUnits<uint32_t>(*layout, count, tailLength, bytes, updateSize, target, out.data());
        break;
    default:
        PutU32(out.data(), 0);  // the run stream is complete; its first word is always 0
        break;
    }
    if (!ok) COMPRESSION_FAULT();
    mapCopyOutstanding = false;
    mode = NoMode;
    requestedMode = AutomaticMode;
    return ok;
}

void* CloudBufferCompression::BeginMap(uint32_t mapType)
{
    if (!shadow) {
        COMPRESSION_FAULT();
        return nullptr;
    }
    if (mapType == MapRead || requestedMode == 0) return shadow.Data();
    if (mapCopyOutstanding) {
        // The previous map's update was never sent; its copy is handed out again untouched rather than lost.
        COMPRESSION_FAULT();
        return mapCopy.Data();
    }
    if (!mapCopy && !mapCopy.Allocate(size)) {
        COMPRESSION_FAULT();
        return nullptr;
    }
    if (mapType != MapWriteDiscard) std::memcpy(mapCopy.Data(), shadow.Data(), size);
    mapCopyOutstanding = true;
    return mapCopy.Data();
}

uint8_t* CloudBufferCompression::Decompress(uint32_t updateMode, uint32_t offset, uint32_t updateCount,
                                            std::span<const std::byte> encoded)
{
    if (!shadow || offset > size) {
        COMPRESSION_FAULT();
        return nullptr;
    }
    BufferUpdateDecoder decoder(updateMode, updateCount, encoded);
    if (!decoder.Check(size - offset)) return nullptr;
    // The count is not a byte length in modes 2 to 5, so a shadow that held nothing yet is zeroed whole.
    if (!valid) {
        std::memset(shadow.Data(), 0, size);
        valid = true;
    }
    decoder.Apply({shadow.Data() + offset, size - offset}, nullptr, nullptr);
    return shadow.Data() + offset;
}

void CloudBufferCompression::AttachWatchRegion(void* region, WatchRegionRelease release)
{
    if (watchRegion && releaseWatchRegion && watchRegion != region) releaseWatchRegion(watchRegion);
    watchRegion = region;
    releaseWatchRegion = release;
}

void CloudBufferCompression::Release()
{
    shadow.Free();
    mapCopy.Free();
    if (watchRegion && releaseWatchRegion) releaseWatchRegion(watchRegion);
    watchRegion = nullptr;
    releaseWatchRegion = nullptr;
    mapCopyOutstanding = false;
    mode = NoMode;
    requestedMode = AutomaticMode;
    size = count = tailLength = encodedOffset = encodedSize = 0;
    state = State::New;
    valid = false;
}

}  // namespace tevra
