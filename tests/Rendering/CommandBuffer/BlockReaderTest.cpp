// Blocks written byte by byte here, independently of the writer, and walked by the reader: the layout of the header
// words and the bounds that keep a peer's sizes and distances inside the block.

#include "Rendering/CommandBuffer/BlockReader.h"
#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/StreamRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace tevra;

// A block assembled from raw header words: each command is (word0, word1, total size in bytes).
struct RawCommand {
    uint32_t word0, word1, size;
};

std::vector<std::byte> Block(std::vector<uint32_t> firstCommand, const std::vector<RawCommand>& commands)
{
    firstCommand.resize(8, NoFirstCommand);
    std::vector<std::byte> bytes(32);
    std::memcpy(bytes.data(), firstCommand.data(), 32);
    for (const RawCommand& c : commands) {
        size_t at = bytes.size();
        bytes.resize(at + c.size);
        std::memcpy(bytes.data() + at, &c.word0, 4);
        std::memcpy(bytes.data() + at + 4, &c.word1, 4);
    }
    return bytes;
}

std::vector<uint32_t> OffsetsInOrder(const std::vector<std::byte>& block, bool* ok = nullptr)
{
    std::vector<uint32_t> offsets;
    bool result = BlockReader(block).ForEachInOrder([&](const CommandView& c) {
        offsets.push_back(c.offset);
        return true;
    });
    if (ok) *ok = result;
    return offsets;
}

TEST(CommandHeader, WordsFollowTheWireLayout)
{
    CommandHeader header = CommandHeader::Make(16, CommandChannel::Creation, FID_CloudCreateBuffer);
    header.SetComplete();
    header.SetNextDistanceBytes(56);
    EXPECT_EQ(header.word0, (16u << 4) | (1u << 2) | 1u);
    EXPECT_EQ(header.word1, 11u | (14u << 7));
    EXPECT_EQ(header.SizeBytes(), 16u);
    EXPECT_EQ(header.Channel(), 1u);
    EXPECT_FALSE(header.Last());
    header.SetLast();
    EXPECT_EQ(header.word0 & 3, 3u);
    EXPECT_EQ(PaddedCommandSize(13), 16u);
}

TEST(BlockReader, WalksChannelsByDistanceAndTheBlockInOrder)
{
    // Two context commands of 16 bytes with a 40-byte creation between them: the first one's distance is 56 bytes.
    auto block =
        Block({0, 16},
              {{(16u << 4) | 1, 34 | (14u << 7), 16}, {(40u << 4) | (1 << 2) | 1, 11, 40}, {(16u << 4) | 3, 34, 16}});
    EXPECT_EQ(OffsetsInOrder(block), (std::vector<uint32_t>{32, 48, 88}));
    std::vector<uint32_t> context;
    EXPECT_TRUE(BlockReader(block).ForEachOfChannel(CommandChannel::Context, [&](const CommandView& c) {
        context.push_back(c.offset);
        return true;
    }));
    EXPECT_EQ(context, (std::vector<uint32_t>{32, 88}));
    EXPECT_TRUE(BlockReader(block).ForEachOfChannel(CommandChannel::Release, [](const CommandView&) {
        ADD_FAILURE() << "empty channel visited";
        return true;
    }));
}

TEST(BlockReader, RefusesCommandsThatLeaveTheBlock)
{
    struct Case {
        const char* what;
        std::vector<std::byte> block;
    } cases[] = {
        {"size 0 would loop", Block({0}, {{0, 34, 16}})},
        {"size past the end", Block({0}, {{(64u << 4) | 3, 34, 16}})},
        {"no last command", Block({0}, {{(16u << 4) | 1, 34, 16}})},
        {"header cut off", Block({0}, {{(16u << 4) | 1, 34, 16}, {0, 0, 0}})},
    };
    for (auto& c : cases) {
        bool ok = true;
        OffsetsInOrder(c.block, &ok);
        EXPECT_FALSE(ok) << c.what;
    }
    auto shortBlock = std::vector<std::byte>(20);
    EXPECT_FALSE(BlockReader(shortBlock).ForEachInOrder([](const CommandView&) { return true; }));

    struct ChannelCase {
        const char* what;
        std::vector<std::byte> block;
    } channelCases[] = {
        {"first command outside", Block({400}, {{(16u << 4) | 3, 34, 16}})},
        {"distance into the same command", Block({0}, {{(16u << 4) | 3, 34 | (1u << 7), 16}})},
        {"distance past the end", Block({0}, {{(16u << 4) | 3, 34 | (100u << 7), 16}})},
    };
    for (auto& c : channelCases) {
        EXPECT_FALSE(BlockReader(c.block).ForEachOfChannel(CommandChannel::Context, [](const CommandView&) {
            return true;
        })) << c.what;
    }
}

TEST(BlockReader, RecordsAreCopiedOutOnlyWhenTheyFit)
{
    auto block = Block({NoFirstCommand, NoFirstCommand, NoFirstCommand, 0}, {{(40u << 4) | (3 << 2) | 3, 68, 40}});
    uint32_t fields[6] = {5, 9, 1, 2, 8, 64};
    std::memcpy(block.data() + 40, fields, sizeof(fields));
    CommandView command;
    ASSERT_TRUE(BlockReader(block).First(command));
    ReplyEnvelope envelope{};
    ASSERT_TRUE(command.Read(envelope));
    EXPECT_EQ(envelope.replyKey, 5u);
    EXPECT_EQ(envelope.handle, 9u);
    EXPECT_EQ(envelope.dataSize, 64u);
    EXPECT_EQ(command.PayloadAfter(sizeof(ReplyEnvelope)).size(), 8u);
    ClientLoginRecord login{};
    EXPECT_FALSE(command.Read(login));
}

TEST(CommandFid, NamesAndChannelsFollowTheTable)
{
    EXPECT_STREQ(CommandFidName(FID_CloudCreateDevice), "FID_CloudCreateDevice");
    EXPECT_STREQ(CommandFidName(FID_CloudFileCache), "FID_CloudFileCache");
    EXPECT_STREQ(CommandFidName(71), "<INVALID>");
    EXPECT_STREQ(CommandFidName(0), "<INVALID>");
    EXPECT_STREQ(CommandFidName(73), "<INVALID>");
    EXPECT_EQ(FindCommandFid(FID_CloudRelease)->channel, CommandChannel::Release);
    EXPECT_EQ(FindCommandFid(FID_CloudSubresourceData)->channel, CommandChannel::InitialData);
    EXPECT_FALSE(FindCommandFid(FID_CloudControlClientDeviceSetting)->channel.has_value());
    for (uint32_t fid = 1; fid < CommandFidLimit; ++fid) EXPECT_EQ(CommandFidTable[fid - 1].fid, fid);
}

}  // namespace
