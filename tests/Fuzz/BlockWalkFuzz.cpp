// Walks arbitrary bytes as a received command block, the ways its readers do: every channel in the renderer's replay
// order and the game's walk of a reply block in written order, whose envelopes' payloads go to the buffer decoder as
// a read-back's receiver would take them. Each walk must end, and every command handed out must lie inside the block,
// be as long as its header says and come after the one before it.

#include "Compression/BufferUpdateDecoder.h"
#include "Compression/CompressionFault.h"
#include "Rendering/CommandBuffer/BlockReader.h"
#include "Rendering/CommandBuffer/StreamRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tevra {

// Reports are expected here; the program goes on.
void DefaultCompressionFaultHandler(const wchar_t*, int) {}

}  // namespace tevra

namespace {

using namespace tevra;

// A command as handed out: inside the block, its own length, after the previous one.
void CheckCommand(std::span<const std::byte> block, const CommandView& command, size_t& previousEnd)
{
    const std::byte* begin = command.bytes.data();
    if (begin < block.data() || begin + command.bytes.size() > block.data() + block.size()) std::abort();
    if (static_cast<size_t>(begin - block.data()) != command.offset) std::abort();
    if (command.bytes.size() != command.header.SizeBytes() || command.bytes.size() < CommandHeaderSize) std::abort();
    if (command.offset < CommandBlockHeaderSize || command.offset < previousEnd) std::abort();
    CommandHeader copy;
    std::memcpy(&copy, begin, sizeof(copy));
    if (copy.word0 != command.header.word0 || copy.word1 != command.header.word1) std::abort();
    previousEnd = command.offset + command.bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that a read past the block's end is caught.
    std::vector<std::byte> bytes(size);
    if (size) std::memcpy(bytes.data(), data, size);
    std::span<const std::byte> block(bytes);
    BlockReader reader(block);

    for (CommandChannel channel : ReplayOrder) {
        size_t previousEnd = 0;
        uint32_t visited = 0;
        reader.ForEachOfChannel(channel, [&](const CommandView& command) {
            CheckCommand(block, command, previousEnd);
            // The commands of a channel never overlap, so there are no more of them than the block holds.
            if (++visited > block.size() / CommandHeaderSize) std::abort();
            return true;
        });
    }

    size_t previousEnd = 0;
    bool envelopes = true;
    bool walked = reader.ForEachInOrder([&](const CommandView& command) {
        // In written order, each command starts where the one before it ends.
        if (command.offset != std::max<size_t>(previousEnd, CommandBlockHeaderSize)) std::abort();
        CheckCommand(block, command, previousEnd);
        envelopes = command.bytes.size() >= sizeof(ReplyEnvelope);
        return envelopes;
    });
    if (!walked || !envelopes) return 0;
    reader.ForEachInOrder([&](const CommandView& command) {
        ReplyEnvelope envelope{};
        if (!command.Read(envelope)) std::abort();
        std::span<const std::byte> payload = command.PayloadAfter(sizeof(ReplyEnvelope));
        if (payload.size() != command.bytes.size() - sizeof(ReplyEnvelope)) std::abort();
        std::vector<uint8_t> destination(std::min<uint32_t>(envelope.dataSize, 1u << 16));
        uint32_t first = 0, end = 0;
        DecodeBufferUpdate(envelope.mode, envelope.updatedUnits, payload, destination, &first, &end);
        return true;
    });
    return 0;
}
