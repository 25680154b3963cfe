#pragma once
// The command stream's format: a block is a table of eight first-command offsets followed by commands, each with an
// 8-byte header. All integers are little-endian; commands start on 4-byte boundaries, so fields are copied out,
// never read in place.

#include <cstdint>

namespace tevra {

// A device object's name in the stream: its element index in the handle table; 0 is none, 0xFFFFFFFF an object
// kept outside the table.
using Handle = uint32_t;
constexpr Handle NoHandle = 0;
constexpr Handle OutsideTableHandle = 0xFFFFFFFF;

enum class CommandChannel : uint8_t {
    Context = 0,      // immediate-context operations, present included (game to renderer)
    Creation = 1,     // creation of the device, swap chain and device objects (game to renderer)
    Release = 2,      // handle releases (game to renderer)
    Reply = 3,        // reply envelopes (renderer to game)
    InitialData = 4,  // initial data of resources (game to renderer)
    Session = 5,      // login and measure records (game to renderer)
    Handshake = 6,    // server-cache handshake (renderer to game)
    Unused = 7,       // never holds a command
};
constexpr uint32_t CommandChannelCount = 8;

// The order in which a renderer replays a block's channels: writers rely on it, since a command may name a handle
// that a command of an earlier-replayed channel of the same block creates.
constexpr CommandChannel ReplayOrder[] = {CommandChannel::Session, CommandChannel::InitialData,
                                          CommandChannel::Creation, CommandChannel::Context, CommandChannel::Release};

constexpr uint32_t CommandBlockHeaderSize = 32;
constexpr uint32_t CommandHeaderSize = 8;
constexpr uint32_t NoFirstCommand = 0xFFFFFFFF;
constexpr uint32_t MaxCommandSize = (1u << 28) - 4;
constexpr uint32_t MaxNextDistanceUnits = (1u << 25) - 1;

struct CommandBlock {
    uint32_t firstCommand[CommandChannelCount];  // offset from byte 32 of each channel's first command, or none
};
static_assert(sizeof(CommandBlock) == CommandBlockHeaderSize);

// word0: bit 0 complete, bit 1 last, bits 2-5 channel, bits 6-31 size in 4-byte units.
// word1: bits 0-6 fid, bits 7-31 distance in 4-byte units to the channel's next command in the block (0: none).
struct CommandHeader {
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    static constexpr CommandHeader Make(uint32_t sizeBytes, CommandChannel channel, uint32_t fid)
    {
        return {(sizeBytes << 4) | (static_cast<uint32_t>(channel) << 2), fid & 0x7F};
    }

    constexpr uint32_t SizeBytes() const { return (word0 >> 4) & 0x0FFFFFFC; }
    constexpr uint32_t Channel() const { return (word0 >> 2) & 0xF; }
    constexpr bool Complete() const { return (word0 & 1) != 0; }
    constexpr bool Last() const { return (word0 & 2) != 0; }
    constexpr uint32_t Fid() const { return word1 & 0x7F; }
    constexpr uint32_t NextDistanceBytes() const { return (word1 >> 7) * 4; }

    constexpr void SetSizeBytes(uint32_t sizeBytes) { word0 = (word0 & 0x3F) | (sizeBytes << 4); }
    constexpr void SetComplete() { word0 |= 1; }
    constexpr void SetLast() { word0 |= 2; }
    constexpr void SetNextDistanceBytes(uint32_t bytes) { word1 = (word1 & 0x7F) | ((bytes / 4) << 7); }
};
static_assert(sizeof(CommandHeader) == CommandHeaderSize);

// A record's length rounded up to the 4-byte boundary on which the next command starts. Records that end in arrays or
// payloads give their unpadded length for a count as SizeFor, in 64 bits, so that a count read from a peer cannot wrap
// a bounds check.
constexpr uint32_t PaddedCommandSize(uint32_t length)
{
    return (length + 3) & ~3u;
}

}  // namespace tevra
