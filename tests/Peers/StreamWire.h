#pragma once
// The command stream's wire formats as a peer outside the library sees them, written from the byte layout alone and
// sharing nothing with the library's record definitions: session messages (a 24-byte header and an LZ4 block),
// command blocks (a table of eight first-command offsets and the commands), TCP frames and recording files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peers {

using Bytes = std::vector<uint8_t>;

uint32_t GetU32(const Bytes& bytes, size_t offset);
uint64_t GetU64(const Bytes& bytes, size_t offset);
double GetF64(const Bytes& bytes, size_t offset);
void PutU32(Bytes& bytes, size_t offset, uint32_t value);
void AppendU32(Bytes& bytes, uint32_t value);
void AppendU64(Bytes& bytes, uint64_t value);

// TCP frame kinds.
enum FrameKind : uint32_t { KindMessage = 0, KindFrameEnd = 1, KindPing = 2, KindPong = 3 };

// One decoded session message.
struct SessionMessage {
    uint32_t tick = 0;
    uint32_t uncompressedSize = 0;
    double timeBefore = 0.0;
    double timeAfter = 0.0;
    Bytes body;  // the command block
};

// The message's header and decompressed body; nothing when it is shorter than its header or does not decode to
// exactly the size it announces.
std::optional<SessionMessage> DecodeSessionMessage(const Bytes& message);
// A message holding body; the timestamps are the peer's own.
Bytes EncodeSessionMessage(const Bytes& body, uint32_t announcedSize);
inline Bytes EncodeSessionMessage(const Bytes& body)
{
    return EncodeSessionMessage(body, static_cast<uint32_t>(body.size()));
}

// One command of a block, as its header words say.
struct Command {
    uint32_t offset = 0;  // from byte 32 of the block
    uint32_t size = 0;
    uint32_t channel = 0;
    uint32_t fid = 0;
    bool complete = false;
    bool last = false;
    uint32_t nextDistance = 0;  // in bytes
    Bytes bytes;                // the whole command, header included
};

struct Block {
    uint32_t firstCommand[8] = {};
    std::vector<Command> commands;  // in the order written, up to the one marked last
};

// Walks a block in order; nothing when a command leaves the block or none is marked last.
std::optional<Block> ParseBlock(const Bytes& body);

// A block of commands built by hand: each entry is (fid, channel, record bytes after the header). Links channels,
// pads to 4 bytes, marks every command complete and the final one last.
struct CommandSpec {
    uint32_t fid;
    uint32_t channel;
    Bytes record;
};
Bytes BuildBlock(const std::vector<CommandSpec>& commands);

// The renderer's handshake block: count and the hashes.
Bytes HandshakeBlock(const std::vector<uint64_t>& hashes);
// A reply envelope's record bytes (after the header): key, handle, three argument words, data size, payload.
Bytes ReplyRecord(uint32_t replyKey, uint32_t handle, uint32_t subresource, uint32_t mode, uint32_t units,
                  uint32_t dataSize, const Bytes& payload);

// One record of a command recording file.
struct RecordingEntry {
    bool frameEnd = false;
    Bytes message;
};
// Parses a whole recording; nothing when it does not parse to its very end.
std::optional<std::vector<RecordingEntry>> ParseRecording(const Bytes& file);

Bytes ReadFileBytes(const std::string& path);

}  // namespace peers
