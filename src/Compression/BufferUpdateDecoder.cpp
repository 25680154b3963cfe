/*
 * Decodes one update in two phases that share the decoder's fields. Check picks the layout by
 * mode, cuts the payload into spans and tests every position against the destination size; Apply
 * then copies from those spans without repeating the index tests. The run-stream walker serves
 * both phases, first with a null destination and then with the real one.
 */
#include "Compression/BufferUpdateDecoder.h"

#include "Common/Utility/ByteReader.h"
#include "Compression/CompressionFault.h"
#include "Compression/RunStream.h"

#include <cstring>

namespace tevra {
namespace {

using Mode = CloudBufferCompressionMode;

// Walks a run stream: positive run bytes skip unchanged units, negative ones take their literals, 0 ends the runs;
// then the tail length and the tail bytes. With a null destination it only checks that everything lies inside the
// stream and inside destinationSize bytes.
bool WalkRunStream(std::span<const std::byte> stream, size_t destinationSize, uint8_t* destination)
{
    RunStreamReader reader(stream);
    uint64_t at = 0;
    for (;;) {
        uint8_t control = 0;
        if (!reader.NextControl(control)) return false;
        if (control == 0) break;
        // A signed byte: 1 to 127 unchanged units, -1 to -128 changed ones.
        if (control < 0x80) {
            // The position is kept in 64 bits and tested after each step, so it never passes
            // destinationSize and the sums cannot wrap.
            at += uint64_t(control) * RunStreamSlotBytes;
            if (at > destinationSize) return false;
            continue;
        }
        std::span<const std::byte> literals;
        // Control 0xFD is 253, so 256 - 253 = 3 changed units follow as literals.
        if (!reader.TakeLiterals(256u - control, literals)) return false;
        if (at + literals.size() > destinationSize) return false;
        if (destination) std::memcpy(destination + at, literals.data(), literals.size());
        at += literals.size();
    }
    uint8_t tailLength = 0;
    if (!reader.NextControl(tailLength)) return false;
    // A tail as long as a slot would have been a whole unit, so it is rejected. The length byte
    // must be present even when the tail is empty.
    if (tailLength >= RunStreamSlotBytes || at + tailLength > destinationSize) return false;
    for (uint8_t i = 0; i < tailLength; ++i) {
        uint8_t value = 0;
        if (!reader.NextControl(value)) return false;
        if (destination) destination[at + i] = value;
    }
    return true;
}

}  // namespace

bool BufferUpdateDecoder::Check(size_t destinationSize)
{
    bool ok = false;
    switch (mode) {
    case Mode::NOCOMPRESSION:
    case Mode::AUTONOCOMPRESSION:
        ok = count <= encoded.size() && count <= destinationSize;
        break;
    case Mode::INDEX8_128:
    case Mode::INDEX16_128:
    case Mode::INDEX32:
        ok = CheckIndexForm(destinationSize);
        break;
    case Mode::DYNAMIC_128: {
        ByteReader reader(encoded);
        // The stream starts after a 4-byte first word, whose value is not looked at; count is the
        // stream's length in bytes.
        ok = reader.Skip(4) && reader.Take(count, stream) && WalkRunStream(stream, destinationSize, nullptr);
        break;
    }
    default:
        break;
    }
    if (!ok) COMPRESSION_FAULT();
    // Holds only for this destinationSize: Apply must be given a destination at least that large.
    // A failed check also withdraws an earlier success.
    checked = ok;
    return ok;
}

bool BufferUpdateDecoder::CheckIndexForm(size_t destinationSize)
{
    layout = FindIndexModeLayout(mode);
    ByteReader reader(encoded);
    // An index form needs at least one entry, because Apply reads the first and the last one.
    if (count == 0 || !reader.Read(tailLength) || tailLength >= layout->unitBytes) return false;
    // The tail has its own entry, the last in the list, but is not a whole unit. Count 3 with a
    // tail of 5 bytes means two whole units followed by 5 bytes.
    uint64_t wholeUnits = count - (tailLength != 0 ? 1 : 0);
    uint64_t listBytes = IndexListBytes(*layout, count);
    if (!reader.Take(listBytes, list) || !reader.Take(wholeUnits * layout->unitBytes, units) ||
        !reader.Take(tailLength, tail)) {
        return false;
    }
    // Indices ascend, so the changed range is [first, last] and no unit is written twice.
    uint64_t end = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t start = uint64_t(Entry(i)) * layout->unitBytes;
        // Touching units pass, since start may equal end. With 16-byte units, a repeated index 2
        // fails: the first ends at 48 and the second starts at 32.
        if (i > 0 && start < end) return false;
        end = start + (i < wholeUnits ? layout->unitBytes : tailLength);
        if (end > destinationSize) return false;
    }
    return true;
}

uint32_t BufferUpdateDecoder::Entry(uint32_t i) const
{
    // The entry width comes from the layout, and narrower entries are widened to 32 bits. The
    // caller keeps i below count, which the list was cut to hold.
    size_t at = size_t(i) * layout->entryBytes;
    switch (layout->entryBytes) {
    case 1: {
        uint8_t value = 0;
        ReadAt(list, at, value);
        return value;
    }
    case 2: {
        uint16_t value = 0;
        ReadAt(list, at, value);
        return value;
    }
    default: {
        uint32_t value = 0;
        ReadAt(list, at, value);
        return value;
    }
    }
}

void BufferUpdateDecoder::Apply(std::span<uint8_t> destination, uint32_t* firstByte, uint32_t* endByte) const
{
    if (!checked) return;
    switch (mode) {
    case Mode::NOCOMPRESSION:
    case Mode::AUTONOCOMPRESSION:
        // An empty payload may have a null data pointer, which memcpy does not accept even for
        // zero bytes.
        if (count) std::memcpy(destination.data(), encoded.data(), count);
        break;
    case Mode::DYNAMIC_128:
        // The result can be ignored because Check has already walked this same stream to its end.
        WalkRunStream(stream, destination.size(), destination.data());
        break;
    default:
        ApplyIndexForm(destination, firstByte, endByte);
        break;
    }
}

void BufferUpdateDecoder::ApplyIndexForm(std::span<uint8_t> destination, uint32_t* firstByte, uint32_t* endByte) const
{
    const uint32_t unitBytes = layout->unitBytes;
    const uint32_t wholeUnits = count - (tailLength != 0 ? 1 : 0);
    for (uint32_t i = 0; i < wholeUnits; ++i) {
        std::memcpy(destination.data() + size_t(Entry(i)) * unitBytes, units.data() + size_t(i) * unitBytes, unitBytes);
    }
    // With a tail this entry is the tail's, which the loop above left out; otherwise it is the
    // last whole unit's.
    uint32_t last = Entry(count - 1);
    if (tailLength) std::memcpy(destination.data() + size_t(last) * unitBytes, tail.data(), tailLength);
    // Ascending entries make the first and last one enough for the range. With 16-byte units,
    // entries 1 and 4 and a 5-byte tail give [16, 69).
    if (firstByte) *firstByte = Entry(0) * unitBytes;
    if (endByte) *endByte = last * unitBytes + (tailLength ? tailLength : unitBytes);
}

bool DecodeBufferUpdate(uint32_t mode, uint32_t count, std::span<const std::byte> encoded,
                        std::span<uint8_t> destination, uint32_t* firstByte, uint32_t* endByte)
{
    BufferUpdateDecoder decoder(mode, count, encoded);
    // The same span supplies the checked size and the written memory, so the two cannot disagree.
    // On failure the range outputs keep their old values.
    if (!decoder.Check(destination.size())) return false;
    decoder.Apply(destination, firstByte, endByte);
    return true;
}

}  // namespace tevra
