// The command buffer on a session over an in-memory connection: what a flushed block looks like on the wire (read
// back with the peers' own decoder), when a block is finished, cancelling and shrinking, waiting for pool memory,
// and the checks on what a peer sends back.

#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Common/Utility/Json.h"
#include "Networking/Session/CaptureConnection.h"
#include "Networking/Session/SessionConnection.h"
#include "Peers/ScriptedRenderer.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

namespace {

using tests::Bytes;
using tests::CaptureAdapter;
using tests::CaptureConnection;
using tevra::CloudClientCommandBuffer;
using tevra::CommandBufferPool;
using tevra::SessionConnection;

// A buffer without sender on a session whose sends land in connection.
struct Stream {
    explicit Stream(uint64_t maxReception = 0x800000, CommandBufferPool& pool = CommandBufferPool::Instance())
        : adapter(maxReception), connection(new CaptureConnection(&adapter)), session(connection),
          buffer(&session, false, pool)
    {
    }

    // Every block sent so far, decoded and walked by the peers' code.
    std::vector<peers::Block> Blocks()
    {
        std::vector<peers::Block> blocks;
        for (const auto& sent : connection->Sent()) {
            auto message = peers::DecodeSessionMessage(sent.message);
            EXPECT_TRUE(message.has_value());
            if (!message) continue;
            auto block = peers::ParseBlock(message->body);
            EXPECT_TRUE(block.has_value());
            if (block) blocks.push_back(*block);
        }
        return blocks;
    }

    // Begins a command, fills its record with fill and ends it.
    void Write(uint32_t fid, uint32_t channel, size_t size, uint8_t fill = 0x5A)
    {
        uint32_t* command = buffer.BeginCommand(fid, channel, size);
        std::memset(command + 2, fill, size - 8);
        buffer.EndCommand(command);
    }

    CaptureAdapter adapter;
    CaptureConnection* connection;  // owned by the session
    SessionConnection session;
    CloudClientCommandBuffer buffer;
};

TEST(CommandBuffer, AFlushedBlockLinksChannelsPadsAndMarksOnlyItsLastCommand)
{
    Stream stream;
    stream.Write(34, 0, 36);  // a draw
    stream.Write(15, 1, 40);
    stream.Write(34, 0, 13, 0xEE);
    stream.Write(70, 5, 20);
    ASSERT_TRUE(stream.buffer.Flush(false));

    auto blocks = stream.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    const peers::Block& block = blocks[0];
    EXPECT_EQ(block.firstCommand[0], 0u);
    EXPECT_EQ(block.firstCommand[1], 36u);
    EXPECT_EQ(block.firstCommand[5], 36u + 40 + 16);
    for (int channel : {2, 3, 4, 6, 7}) EXPECT_EQ(block.firstCommand[channel], 0xFFFFFFFFu) << channel;
    ASSERT_EQ(block.commands.size(), 4u);
    EXPECT_EQ(block.commands[0].nextDistance, 36u + 40);
    EXPECT_EQ(block.commands[1].nextDistance, 0u);
    EXPECT_EQ(block.commands[2].nextDistance, 0u);
    // 13 bytes travel as 16, the padding zeroed.
    EXPECT_EQ(block.commands[2].size, 16u);
    EXPECT_EQ(block.commands[2].bytes[12], 0xEE);
    for (int i = 13; i < 16; ++i) EXPECT_EQ(block.commands[2].bytes[i], 0) << i;
    for (size_t i = 0; i < block.commands.size(); ++i) {
        EXPECT_TRUE(block.commands[i].complete) << i;
        EXPECT_EQ(block.commands[i].last, i == 3) << i;
    }
    EXPECT_EQ(stream.connection->Sent()[0].frameEnd, false);
    EXPECT_EQ(stream.buffer.Used(), 0u);
    EXPECT_TRUE(stream.buffer.Flush(true));  // nothing open: nothing sent
    EXPECT_EQ(stream.connection->Sent().size(), 1u);
}

TEST(CommandBuffer, CancelGivesTheSpaceBackAndRelinksTheChannel)
{
    Stream stream;
    // The only command of a block: nothing is left to send.
    uint32_t* only = stream.buffer.BeginCommand(34, 0, 36);
    EXPECT_TRUE(stream.buffer.CancelCommand(only));
    EXPECT_EQ(stream.buffer.Used(), 0u);
    EXPECT_TRUE(stream.buffer.Flush(false));
    EXPECT_TRUE(stream.connection->Sent().empty());

    // The second of two: the first is the channel's last again.
    stream.Write(34, 0, 36);
    stream.Write(15, 1, 24);
    uint32_t* second = stream.buffer.BeginCommand(34, 0, 36);
    EXPECT_TRUE(stream.buffer.CancelCommand(second));
    EXPECT_EQ(stream.buffer.Used(), 60u);

    // A second cancel on the channel finds nothing and keeps the lock it was called with.
    stream.buffer.Lock().Enter();
    EXPECT_FALSE(stream.buffer.CancelCommand(second));
    bool othersBlocked = std::async(std::launch::async, [&] {
                             bool taken = stream.buffer.Lock().TryEnter();
                             if (taken) stream.buffer.Lock().Leave();
                             return !taken;
                         }).get();
    EXPECT_TRUE(othersBlocked);
    stream.buffer.Lock().Leave();

    ASSERT_TRUE(stream.buffer.Flush(false));
    auto blocks = stream.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].commands.size(), 2u);
    EXPECT_EQ(blocks[0].commands[0].nextDistance, 0u);
    EXPECT_TRUE(blocks[0].commands[1].last);
}

TEST(CommandBuffer, ShrinkingTheOpenCommandZeroesItsNewPadding)
{
    Stream stream;
    uint32_t* command = stream.buffer.BeginCommand(38, 0, 100);
    std::memset(command + 2, 0x77, 92);
    stream.buffer.ShrinkCommand(command, 13);
    stream.buffer.EndCommand(command);
    EXPECT_EQ(stream.buffer.Used(), 16u);
    stream.Write(34, 0, 12);
    ASSERT_TRUE(stream.buffer.Flush(false));
    auto blocks = stream.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].commands.size(), 2u);
    EXPECT_EQ(blocks[0].commands[0].size, 16u);
    EXPECT_EQ(blocks[0].commands[0].nextDistance, 16u);
    EXPECT_EQ(blocks[0].commands[0].bytes[12], 0x77);
    for (int i = 13; i < 16; ++i) EXPECT_EQ(blocks[0].commands[0].bytes[i], 0) << i;
    EXPECT_EQ(blocks[0].commands[1].offset, 16u);
}

TEST(CommandBuffer, ACommandLargerThanABlockGetsABlockOfItsOwn)
{
    // In-process sizes: a 1,400-byte reception size gives 1,344-byte blocks.
    Stream stream(1400);
    EXPECT_EQ(stream.buffer.DefaultBlockSize(), 1344u);
    stream.Write(34, 0, 20);
    stream.Write(38, 0, 1400);
    stream.Write(34, 0, 8);
    EXPECT_EQ(stream.connection->Sent().size(), 2u);  // the enlarged block went before the small command
    ASSERT_TRUE(stream.buffer.Flush(false));
    auto blocks = stream.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].commands.size(), 1u);
    ASSERT_EQ(blocks[1].commands.size(), 1u);
    EXPECT_EQ(blocks[1].commands[0].size, 1400u);
    EXPECT_EQ(peers::DecodeSessionMessage(stream.connection->Sent()[1].message)->body.size(), 32u + 1400);
    EXPECT_EQ(blocks[2].commands.size(), 1u);
}

TEST(CommandBuffer, ABlockOlderThanTheDelayIsSentBeforeTheNextCommand)
{
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    tevra::SetIntProperty("Cloud.Performance.MaxCommandDelayMs", 50);
    Stream stream;
    stream.Write(34, 0, 36);  // reads the delay, once for the process
    tevra::SetIntProperty("Cloud.Performance.MaxCommandDelayMs", 100000);
    stream.Write(34, 0, 36);
    DWORD start = GetTickCount();
    while (GetTickCount() - start <= 60) Sleep(5);
    stream.Write(34, 0, 36);
    auto sent = stream.connection->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].frameEnd);
    EXPECT_EQ(stream.Blocks()[0].commands.size(), 2u);
    EXPECT_EQ(stream.buffer.Used(), 36u);
}

TEST(CommandBuffer, AFrameEndFlushWaitsForACreditOnlyWithASender)
{
    Stream stream;
    stream.Write(34, 0, 36);
    ASSERT_TRUE(stream.buffer.Flush(true));
    EXPECT_TRUE(stream.connection->Sent()[0].frameEnd);
    EXPECT_EQ(stream.connection->CreditWaits(), 0u);

    CaptureAdapter adapter;
    auto* connection = new CaptureConnection(&adapter);
    SessionConnection session(connection);
    {
        CloudClientCommandBuffer buffer(&session, true);
        uint32_t* command = buffer.BeginCommand(34, 0, 36);
        buffer.EndCommand(command);
        EXPECT_TRUE(buffer.FlushOpenBlock(true));
        EXPECT_EQ(connection->CreditWaits(), 1u);
        EXPECT_TRUE(connection->WaitForSent(1));
        EXPECT_TRUE(connection->Sent()[0].frameEnd);
    }
}

TEST(CommandBuffer, WritersWaitingForMemoryKeepEachOthersCommands)
{
    CommandBufferPool pool(1, 0);
    Stream stream(1400, pool);
    void* held = pool.Allocate(1);
    ASSERT_NE(held, nullptr);
    std::atomic<int> started{0}, done{0};
    auto writer = [&](uint8_t fill) {
        ++started;
        stream.Write(34, 0, 36, fill);
        ++done;
    };
    std::thread first(writer, uint8_t(1)), second(writer, uint8_t(2));
    // Both writers are in and have found the pool empty many times over.
    ASSERT_TRUE(
        peers::WaitUntil([&] { return started.load() == 2 && pool.RefusedCount() >= 100; }, std::chrono::seconds(10)));
    EXPECT_EQ(done.load(), 0);
    pool.Free(held);
    bool finished = peers::WaitUntil([&] { return done.load() == 2; }, std::chrono::seconds(10));
    EXPECT_TRUE(finished);
    if (!finished) {
        // Without the fix the second writer threw the first one's block away and waits for ever.
        first.detach();
        second.detach();
        return;
    }
    first.join();
    second.join();
    ASSERT_TRUE(stream.buffer.Flush(false));
    auto blocks = stream.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].commands.size(), 2u);
}

TEST(CommandBufferDeathTest, ACommandLargerThanAHeaderCanSayEndsTheProcess)
{
    EXPECT_EXIT(
        {
            Stream stream;
            stream.buffer.BeginCommand(38, 0, tevra::MaxCommandSize + 1);
        },
        testing::ExitedWithCode(-1), "");
}

// What the renderer sends: each of these must break the session, never hand out a block.
TEST(CommandBuffer, ReceivedMessagesOutsideTheRulesBreakTheSession)
{
    Bytes valid = peers::HandshakeBlock({7, 8});
    // A match that reaches back before the start of the output.
    Bytes corrupt = peers::EncodeSessionMessage(valid);
    corrupt.resize(24);
    corrupt.insert(corrupt.end(), {0x1F, 'x', 0xFF, 0xFF, 0x00});
    Bytes truncated = peers::EncodeSessionMessage(valid);
    truncated.resize(truncated.size() - 3);
    struct Case {
        const char* name;
        Bytes message;
    } cases[] = {
        {"8 bytes", Bytes(8, 0)},
        {"header only", Bytes(24, 0)},
        {"size 0", peers::EncodeSessionMessage(valid, 0)},
        {"size 39", peers::EncodeSessionMessage(valid, 39)},
        {"size 0xFFFFFFFF", peers::EncodeSessionMessage(valid, 0xFFFFFFFF)},
        {"size beyond the largest block", peers::EncodeSessionMessage(valid, tevra::MaxCommandSize + 33)},
        {"size larger than the body", peers::EncodeSessionMessage(valid, uint32_t(valid.size() + 4))},
        {"size smaller than the body", peers::EncodeSessionMessage(valid, uint32_t(valid.size() - 4))},
        {"corrupt LZ4", corrupt},
        {"truncated LZ4", truncated},
    };
    for (const Case& c : cases) {
        Stream stream;
        stream.connection->Queue(c.message);
        stream.connection->Queue(peers::EncodeSessionMessage(valid));
        bool received = true;
        EXPECT_FALSE(stream.buffer.Receive(false, &received, nullptr, nullptr)) << c.name;
        EXPECT_FALSE(received) << c.name;
        EXPECT_TRUE(stream.buffer.ReceivedBlock().empty()) << c.name;
        EXPECT_FALSE(stream.session.IsConnected()) << c.name;
        // Broken for good: the valid message behind it is not taken.
        EXPECT_FALSE(stream.buffer.Receive(false, &received, nullptr, nullptr)) << c.name;
        EXPECT_EQ(stream.connection->strayBuffers, 0) << c.name;
    }
}

TEST(CommandBuffer, AReceivedBlockArrivesWhole)
{
    Stream stream;
    Bytes body = peers::HandshakeBlock({7, 8, 9});
    stream.connection->Queue(peers::EncodeSessionMessage(body), true);
    bool received = false, frameEnd = false;
    tevra::SessionStats stats;
    ASSERT_TRUE(stream.buffer.Receive(false, &received, &frameEnd, &stats));
    EXPECT_TRUE(received);
    EXPECT_TRUE(frameEnd);
    auto block = stream.buffer.ReceivedBlock();
    ASSERT_EQ(block.size(), body.size());
    EXPECT_EQ(std::memcmp(block.data(), body.data(), body.size()), 0);
    EXPECT_EQ(stats.uncompressedBytes, body.size());
    EXPECT_GT(stats.compressedBytes, 0u);
    EXPECT_GE(stats.decompressedTime, stats.receiveTime);
    stream.buffer.ReleaseReceived();
    EXPECT_TRUE(stream.buffer.ReceivedBlock().empty());

    // Nothing queued: no block, but still connected.
    EXPECT_FALSE(stream.buffer.Receive(false, &received, nullptr, nullptr));
    EXPECT_TRUE(received);
    stream.connection->Break();
    EXPECT_FALSE(stream.buffer.Receive(true, &received, nullptr, nullptr));
    EXPECT_FALSE(received);
}

}  // namespace
