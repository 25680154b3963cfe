#include "Peers/StreamWire.h"

#include <lz4.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

namespace peers {

uint32_t GetU32(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes.at(offset + i);
    return value;
}

uint64_t GetU64(const Bytes& bytes, size_t offset)
{
    return uint64_t(GetU32(bytes, offset)) | (uint64_t(GetU32(bytes, offset + 4)) << 32);
}

double GetF64(const Bytes& bytes, size_t offset)
{
    uint64_t bits = GetU64(bytes, offset);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void PutU32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

void AppendU32(Bytes& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    PutU32(bytes, bytes.size() - 4, value);
}

void AppendU64(Bytes& bytes, uint64_t value)
{
    AppendU32(bytes, uint32_t(value));
    AppendU32(bytes, uint32_t(value >> 32));
}

SessionMessage DecodeSessionMessage(const Bytes& message)
{
    SessionMessage decoded;
    if (message.size() <= 24) return decoded;
    decoded.tick = GetU32(message, 0);
    decoded.uncompressedSize = GetU32(message, 4);
    decoded.timeBefore = GetF64(message, 8);
    decoded.timeAfter = GetF64(message, 16);
    if (decoded.uncompressedSize > 0x7E000000) return decoded;
    decoded.body.resize(decoded.uncompressedSize);
    int size = LZ4_decompress_safe(reinterpret_cast<const char*>(message.data()) + 24,
                                   reinterpret_cast<char*>(decoded.body.data()), int(message.size() - 24),
                                   int(decoded.body.size()));
    decoded.valid = size == int(decoded.uncompressedSize);
    return decoded;
}

Bytes EncodeSessionMessage(const Bytes& body, uint32_t announcedSize)
{
    Bytes message(24 + size_t(LZ4_compressBound(int(body.size()))));
    PutU32(message, 0, 1234);
    PutU32(message, 4, announcedSize);
    int size =
        LZ4_compress_default(reinterpret_cast<const char*>(body.data()), reinterpret_cast<char*>(message.data()) + 24,
                             int(body.size()), int(message.size() - 24));
    message.resize(24 + size_t(size > 0 ? size : 0));
    return message;
}

Block ParseBlock(const Bytes& body)
{
    Block block;
    if (body.size() < 32) return block;
    for (int i = 0; i < 8; ++i) block.firstCommand[i] = GetU32(body, 4 * size_t(i));
    for (size_t at = 32;;) {
        if (body.size() - at < 8) return block;
        uint32_t word0 = GetU32(body, at), word1 = GetU32(body, at + 4);
        Command command;
        command.offset = uint32_t(at - 32);
        command.size = (word0 >> 6) * 4;
        command.channel = (word0 >> 2) & 15;
        command.fid = word1 & 0x7F;
        command.complete = (word0 & 1) != 0;
        command.last = (word0 & 2) != 0;
        command.nextDistance = (word1 >> 7) * 4;
        if (command.size < 8 || body.size() - at < command.size) return block;
        command.bytes.assign(body.begin() + long(at), body.begin() + long(at + command.size));
        block.commands.push_back(std::move(command));
        if (block.commands.back().last) {
            block.valid = true;
            return block;
        }
        at += block.commands.back().size;
    }
}

Bytes BuildBlock(const std::vector<CommandSpec>& commands)
{
    Bytes block(32, 0xFF);
    long last[8];
    for (long& entry : last) entry = -1;
    for (size_t i = 0; i < commands.size(); ++i) {
        const CommandSpec& entry = commands[i];
        size_t offset = block.size() - 32;
        size_t size = (8 + entry.record.size() + 3) & ~size_t(3);
        if (last[entry.channel] < 0) {
            PutU32(block, 4 * size_t(entry.channel), uint32_t(offset));
        } else {
            size_t earlier = 32 + size_t(last[entry.channel]);
            uint32_t units = uint32_t((offset - size_t(last[entry.channel])) / 4);
            PutU32(block, earlier + 4, (GetU32(block, earlier + 4) & 0x7F) | (units << 7));
        }
        last[entry.channel] = long(offset);
        bool final = i + 1 == commands.size();
        AppendU32(block, uint32_t(size << 4) | (entry.channel << 2) | (final ? 2u : 0u) | 1u);
        AppendU32(block, entry.fid & 0x7F);
        block.insert(block.end(), entry.record.begin(), entry.record.end());
        block.resize(32 + offset + size, 0);
    }
    return block;
}

Bytes HandshakeBlock(const std::vector<uint64_t>& hashes)
{
    Bytes record;
    AppendU32(record, uint32_t(hashes.size()));
    for (uint64_t hash : hashes) AppendU64(record, hash);
    return BuildBlock({{28, 6, record}});
}

Bytes ReplyRecord(uint32_t replyKey, uint32_t handle, uint32_t subresource, uint32_t mode, uint32_t units,
                  uint32_t dataSize, const Bytes& payload)
{
    Bytes record;
    for (uint32_t word : {replyKey, handle, subresource, mode, units, dataSize}) AppendU32(record, word);
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

Recording ParseRecording(const Bytes& file)
{
    Recording recording;
    for (size_t at = 0; at < file.size();) {
        if (file.size() - at < 9 || std::memcmp(file.data() + at, "wwww", 4) != 0 || file[at + 4] > 1) {
            return recording;
        }
        uint32_t length = GetU32(file, at + 5);
        if (file.size() - at - 9 < length) return recording;
        RecordingEntry entry;
        entry.frameEnd = file[at + 4] == 1;
        entry.message.assign(file.begin() + long(at + 9), file.begin() + long(at + 9 + length));
        recording.entries.push_back(std::move(entry));
        at += 9 + size_t(length);
    }
    recording.valid = true;
    return recording;
}

Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace peers
