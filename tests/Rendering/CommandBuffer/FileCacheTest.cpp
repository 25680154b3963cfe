// The file cache of large payloads on a command buffer whose blocks land in an in-memory connection: which commands
// it replaces, what the file-cache command holds (read back by the peers' own decoder), and how the top-level Mode
// property, read once by each record type, keeps it off.

#include "Common/Utility/Crc32cHash.h"
#include "Common/Utility/Json.h"
#include "Networking/Session/CaptureConnection.h"
#include "Networking/Session/SessionConnection.h"
#include "Peers/StreamWire.h"
#include "Rendering/CommandBuffer/EndCommandWithFileCache.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace tevra;
using tests::CaptureAdapter;
using tests::CaptureConnection;

constexpr uint32_t FileCacheFid = 72;
constexpr size_t MiB = 1 << 20;

struct Stream {
    Stream() : connection(new CaptureConnection(&adapter)), session(connection), buffer(&session, false) {}

    // Begins a command of Record with payloadBytes after it, the fixed part filled with 0xF0 and the payload with a
    // counter, and ends it through the file cache, which reads Mode once for each record type.
    template <typename Record>
    void Write(uint32_t channel, size_t payloadBytes, bool allowed = true)
    {
        EndCommandWithFileCache<Record>(buffer, cache, Begin<Record>(channel, payloadBytes), allowed);
    }

    // The same with the wrapping asked for directly, whatever Mode says.
    template <typename Record>
    void WriteWrapped(uint32_t channel, size_t payloadBytes)
    {
        buffer.EndCommand(WrapInFileCache(buffer, cache, Begin<Record>(channel, payloadBytes), sizeof(Record)));
    }

    template <typename Record>
    uint32_t* Begin(uint32_t channel, size_t payloadBytes)
    {
        uint32_t* command = buffer.BeginCommand(Record::fid, channel, sizeof(Record) + payloadBytes);
        auto* bytes = reinterpret_cast<uint8_t*>(command);
        std::memset(bytes + 8, 0xF0, sizeof(Record) - 8);
        for (size_t i = 0; i < payloadBytes; ++i) bytes[sizeof(Record) + i] = static_cast<uint8_t>(i * 7 + i / 251);
        return command;
    }

    // Flushes, and gives the commands of the block that was sent last.
    std::vector<peers::Command> SentCommands()
    {
        EXPECT_TRUE(buffer.FlushOpenBlock(false));
        auto sent = connection->Sent();
        EXPECT_FALSE(sent.empty());
        if (sent.empty()) return {};
        peers::SessionMessage message = peers::DecodeSessionMessage(sent.back().message);
        peers::Block block = message.valid ? peers::ParseBlock(message.body) : peers::Block{};
        EXPECT_TRUE(block.valid);
        return block.valid ? block.commands : std::vector<peers::Command>{};
    }

    // The one command of the block that the last write went into.
    peers::Command Sent()
    {
        std::vector<peers::Command> commands = SentCommands();
        EXPECT_EQ(commands.size(), 1u);
        return commands.empty() ? peers::Command{} : commands.back();
    }

    CaptureAdapter adapter;
    CaptureConnection* connection;  // owned by the session
    SessionConnection session;
    CloudClientCommandBuffer buffer;
    ServerDataCache cache;
};

// What a command of Record with payloadBytes of the counter looks like: fixed part and payload (padding included).
template <typename Record>
peers::Bytes Expected(uint32_t channel, size_t payloadBytes)
{
    size_t size = (sizeof(Record) + payloadBytes + 3) & ~size_t(3);
    peers::Bytes bytes(size, 0);
    peers::PutU32(bytes, 0, uint32_t(size) << 4 | channel << 2);
    peers::PutU32(bytes, 4, Record::fid);
    std::memset(bytes.data() + 8, 0xF0, sizeof(Record) - 8);
    for (size_t i = 0; i < payloadBytes; ++i) bytes[sizeof(Record) + i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

void Announce(Stream& stream, const peers::Bytes& command, size_t fixedSize)
{
    uint64_t hash = Crc32cHash64(command.data() + fixedSize, command.size() - fixedSize);
    stream.cache.AddHashes(&hash, 1);
}

// Checks a file-cache command against the command it stands for.
void ExpectWrapped(const peers::Command& sent, const peers::Bytes& original, size_t fixedSize, uint32_t channel,
                   bool included)
{
    const size_t payload = original.size() - fixedSize;
    EXPECT_EQ(sent.fid, FileCacheFid);
    EXPECT_EQ(sent.channel, channel);
    EXPECT_TRUE(sent.complete);
    ASSERT_EQ(sent.size, 28 + fixedSize + (included ? payload : 0));
    EXPECT_EQ(peers::GetU64(sent.bytes, 8), Crc32cHash64(original.data() + fixedSize, payload));
    EXPECT_EQ(peers::GetU32(sent.bytes, 16), fixedSize);
    EXPECT_EQ(peers::GetU32(sent.bytes, 20), payload);
    EXPECT_EQ(peers::GetU32(sent.bytes, 24), included ? payload : 0);
    // The fixed part as it was begun: complete bit clear.
    const size_t copied = fixedSize + (included ? payload : 0);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + copied, sent.bytes.begin() + 28));
}

void ExpectUnchanged(const peers::Command& sent, peers::Bytes original)
{
    original[0] |= 3;  // ended, and the last of its block
    EXPECT_EQ(sent.bytes, original);
}

TEST(FileCache, ReplacesLargePayloadsAndLeavesOutWhatTheRendererHolds)
{
    constexpr uint32_t creation = 1, initialData = 4, context = 0;

    // A 1 MiB 3D texture whose data the renderer announced: the fixed part alone.
    {
        Stream stream;
        auto original = Expected<CreateTexture3DRecord>(creation, MiB);
        Announce(stream, original, 568);
        stream.WriteWrapped<CreateTexture3DRecord>(creation, MiB);
        ExpectWrapped(stream.Sent(), original, 568, creation, false);
        // Not announced: the whole payload follows.
        stream.cache = {};
        stream.WriteWrapped<CreateTexture3DRecord>(creation, MiB);
        ExpectWrapped(stream.Sent(), original, 568, creation, true);
    }
    // Exactly 512 KiB is hashed; the payload's size counts the command's padding.
    {
        Stream stream;
        auto original = Expected<SubresourceDataRecord>(initialData, 0x80000 - 3);
        ASSERT_EQ(original.size() - 28, 0x80000u);
        Announce(stream, original, 28);
        stream.WriteWrapped<SubresourceDataRecord>(initialData, 0x80000 - 3);
        ExpectWrapped(stream.Sent(), original, 28, initialData, false);
    }
    // Below 512 KiB: as written.
    {
        Stream stream;
        auto small = Expected<UnmapRecord>(context, 300 * 1024);
        stream.WriteWrapped<UnmapRecord>(context, 300 * 1024);
        ExpectUnchanged(stream.Sent(), small);
        auto justBelow = Expected<UpdateSubresourceRecord>(context, 0x80000 - 4);
        stream.WriteWrapped<UpdateSubresourceRecord>(context, 0x80000 - 4);
        ExpectUnchanged(stream.Sent(), justBelow);
    }
}

TEST(FileCache, KeepsCommandsOrderedAndLinkedAroundTheReplacement)
{
    Stream stream;
    auto large = Expected<UnmapRecord>(0, MiB);
    Announce(stream, large, 40);
    uint32_t* draw = stream.buffer.BeginCommand(34, 0, 36);
    stream.buffer.EndCommand(draw);
    stream.WriteWrapped<UnmapRecord>(0, MiB);
    draw = stream.buffer.BeginCommand(34, 0, 36);
    stream.buffer.EndCommand(draw);
    std::vector<peers::Command> commands = stream.SentCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].fid, 34u);
    EXPECT_EQ(commands[0].nextDistance, 36u);
    ExpectWrapped(commands[1], large, 40, 0, false);
    EXPECT_EQ(commands[1].nextDistance, 28u + 40);
    EXPECT_EQ(commands[2].fid, 34u);
    EXPECT_TRUE(commands[2].last);
}

TEST(FileCache, LocalOperationNeverReplacesAndEachRecordTypeReadsModeOnce)
{
    ReplacePropertyRoot(std::make_unique<json::Complex>());
    Stream stream;
    auto buffer = Expected<CreateBufferRecord>(1, MiB);
    auto texture = Expected<CreateTexture1DRecord>(1, MiB);
    auto data = Expected<SubresourceDataRecord>(4, MiB);
    Announce(stream, buffer, 52);
    Announce(stream, texture, 564);
    Announce(stream, data, 28);

    // Mode absent is local, and so is "Local".
    stream.Write<CreateBufferRecord>(1, MiB);
    ExpectUnchanged(stream.Sent(), buffer);
    SetStringProperty("Mode", "Local");
    stream.Write<CreateTexture1DRecord>(1, MiB);
    ExpectUnchanged(stream.Sent(), texture);

    // A later change reaches only the record types that have not ended a command yet, and only when their callers
    // allow it.
    SetStringProperty("Mode", "cloud");
    stream.Write<CreateBufferRecord>(1, MiB);
    ExpectUnchanged(stream.Sent(), buffer);
    stream.Write<CreateTexture1DRecord>(1, MiB);
    ExpectUnchanged(stream.Sent(), texture);
    stream.Write<SubresourceDataRecord>(4, MiB, false);
    ExpectUnchanged(stream.Sent(), data);
    stream.Write<SubresourceDataRecord>(4, MiB);
    ExpectWrapped(stream.Sent(), data, 28, 4, false);
}

}  // namespace
