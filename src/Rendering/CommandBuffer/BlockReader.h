#pragma once
// Walks a received command block. Every command is checked to lie inside the block before it is handed out, so a
// peer's sizes and distances can neither loop nor reach outside; a block that breaks the rules ends the walk with
// false.

#include "Common/Utility/ByteReader.h"
#include "Rendering/CommandBuffer/CommandFormat.h"

#include <span>

namespace tevra {

// One command of a block: its header and all of its bytes, header included.
struct CommandView {
    CommandHeader header;
    uint32_t offset = 0;  // from the start of the block
    std::span<const std::byte> bytes;

    // Copies the command's fixed record out; false when the command is shorter than the record.
    template <typename Record>
    bool Read(Record& out) const
    {
        return ReadAt(bytes, 0, out);
    }

    // The bytes behind the first `offset` bytes of the command.
    std::span<const std::byte> PayloadAfter(size_t offset) const
    {
        return offset <= bytes.size() ? bytes.subspan(offset) : std::span<const std::byte>();
    }
};

class BlockReader {
public:
    explicit BlockReader(std::span<const std::byte> block) : block(block) {}

    bool HasHeader() const { return block.size() >= CommandBlockHeaderSize; }

    // The first command of the block, wherever its channel; false when there is none inside the block.
    bool First(CommandView& out) const { return At(CommandBlockHeaderSize, out); }

    // Every command in the order written, up to the one marked last. False when a command leaves the block or the
    // block ends without a last command.
    template <typename Visit>
    bool ForEachInOrder(Visit&& visit) const
    {
        if (!HasHeader()) return false;
        for (size_t offset = CommandBlockHeaderSize;;) {
            CommandView command;
            if (!At(offset, command)) return false;
            if (!visit(command)) return true;
            if (command.header.Last()) return true;
            offset += command.header.SizeBytes();
        }
    }

    // The commands of one channel, following the distances from its first-command entry. The distances only grow,
    // so the walk ends; false when a command leaves the block. The visitor returns false to stop early.
    template <typename Visit>
    bool ForEachOfChannel(CommandChannel channel, Visit&& visit) const
    {
        uint32_t first = 0;
        if (!ReadAt(block, static_cast<size_t>(channel) * 4, first)) return false;
        if (first == NoFirstCommand) return true;
        for (size_t offset = CommandBlockHeaderSize + static_cast<size_t>(first);;) {
            CommandView command;
            if (!At(offset, command)) return false;
            if (!visit(command)) return true;
            uint32_t next = command.header.NextDistanceBytes();
            if (next == 0) return true;
            if (next < command.header.SizeBytes()) return false;  // the next command cannot overlap this one
            offset += next;
        }
    }

private:
    bool At(size_t offset, CommandView& out) const
    {
        CommandHeader header;
        if (!ReadAt(block, offset, header)) return false;
        uint32_t size = header.SizeBytes();
        if (size < CommandHeaderSize || block.size() - offset < size) return false;
        out.header = header;
        out.offset = static_cast<uint32_t>(offset);
        out.bytes = block.subspan(offset, size);
        return true;
    }

    std::span<const std::byte> block;
};

}  // namespace tevra
