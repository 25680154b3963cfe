// The handle table, the proxy head and reply routing in a real child process (a probe DLL built from the library's
// objects), against the scripted renderer where the command stream is involved.

#include "Networking/ClientSession/GameChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tests::game;

ChildOptions Probe(const std::vector<std::wstring>& exports, const std::map<std::string, std::string>& values,
                   uint16_t port = 0)
{
    ChildOptions options;
    options.workingDirectory = tests::ScratchDir();
    std::map<std::string, std::string> all = {
        {"Cloud.Network.ServerPort", std::to_string(port)},
        {"Cloud.Session.UserId", "\"abc\""},
        {"Cloud.Session.MaxRetry", "0"},
        {"Cloud.Ostwin.AppDataPath", "\"" + options.workingDirectory.generic_string() + "\""},
    };
    for (const auto& [key, value] : values) all[key] = value;
    options.properties = Json(all);
    options.arguments = {L"load", (tests::BinDir() / L"ProxyProbe.dll").wstring(), L"call", L"ProbeEnterStage2"};
    for (const std::wstring& name : exports) options.arguments.insert(options.arguments.end(), {L"call", name});
    return options;
}

// The commands of the game's blocks with the given id, each with the index of its block.
struct Found {
    size_t block;
    peers::Command command;
};
std::vector<Found> CommandsOf(const std::vector<peers::Block>& blocks, uint32_t fid)
{
    std::vector<Found> found;
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (const peers::Command& command : blocks[i].commands) {
            if (command.fid == fid) found.push_back({i, command});
        }
    }
    return found;
}

std::vector<uint32_t> Words(const peers::Command& command, size_t from)
{
    std::vector<uint32_t> words;
    for (size_t at = from; at + 4 <= command.bytes.size(); at += 4) words.push_back(peers::GetU32(command.bytes, at));
    return words;
}

TEST(HandleTable, HandlesRiseFromTheFirstPrivateIndexAndElementsHaveTheConfiguredSize)
{
    struct Case {
        std::map<std::string, std::string> properties;
        int count;
        std::string layout;
        int reports;  // exhaustion
    } cases[] = {
        {{}, 3, "first=26001 last=26003 live=3 element=32\nstride=32\n", 0},
        {{{"Cloud.HandleTable.NumberOfSharedElements", "10"},
          {"Cloud.HandleTable.NumberOfPrivateElements", "4"},
          {"Cloud.HandleTable.SizeOfElements", "33"}},
         5,
         "first=11 last=14 live=4 element=36\nstride=36\n",
         2},
        // Counts below 0 take the defaults, and no element is smaller than a proxy.
        {{{"Cloud.HandleTable.NumberOfSharedElements", "-5"},
          {"Cloud.HandleTable.NumberOfPrivateElements", "-1"},
          {"Cloud.HandleTable.SizeOfElements", "8"}},
         2,
         "first=26001 last=26002 live=2 element=32\nstride=32\n",
         0},
    };
    for (const Case& c : cases) {
        auto properties = c.properties;
        properties["Probe.Count"] = std::to_string(c.count);
        ChildResult result = tests::RunChild(Probe({L"ProbeTableLayout"}, properties));
        const std::string& out = result.mainThreadOutput;
        EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_TRUE(Contains(out, c.layout)) << out;
        EXPECT_EQ(result.reports, c.reports) << out;
        std::string first = c.layout.substr(6, c.layout.find(' ') - 6);
        EXPECT_TRUE(Contains(out, "head at +8\nlive: handle=" + first + " of=" + first +
                                      " type=2 tag=46495963 'cYIF' refs=1\naddref=2 release=1\n"))
            << out;
        // The element keeps its place and its marks; the index is not handed out before a Present announced it.
        EXPECT_TRUE(Contains(out, "released: handle=0 of=" + first + " type=2 tag=ffffffff '' refs=0\n")) << out;
        EXPECT_TRUE(Contains(out, "null of=0\nfactory: handle=0 of=4294967295 type=-1 tag=63746f72 'rotc' refs=1\n"))
            << out;
        EXPECT_EQ(Contains(out, "again="), c.reports == 0) << out;
        EXPECT_FALSE(Contains(out, "again=" + first)) << out;
        // The whole storage is in memory from the table's creation, not page by page as the handles rise.
        size_t pages = 0, resident = 0;
        size_t at = out.find("storage pages=");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "storage pages=%zu resident=%zu", &pages, &resident), 2) << out;
        EXPECT_GT(pages, 0u);
        EXPECT_EQ(resident, pages);
    }
}

TEST(HandleTable, APresentAnnouncesAtMost512ReleasesInReleaseOrder)
{
    ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    auto game =
        Start(Probe({L"ProbeReleaseFrames", L"ProbeAwaitRenderer"}, {{"Probe.Presents", "3"}}, renderer.Port()));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(3));
    ASSERT_TRUE(Release(renderer));
    ChildResult result = game.get();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;

    // The third Present has nothing to announce and nothing else to send.
    std::vector<peers::Block> blocks = Blocks(renderer);
    ASSERT_EQ(blocks.size(), 3u);
    auto releases = CommandsOf(blocks, 44);
    ASSERT_EQ(releases.size(), 2u);
    const uint32_t counts[] = {512, 88};
    uint32_t next = 26001;
    for (size_t i = 0; i < 2; ++i) {
        const peers::Command& release = releases[i].command;
        EXPECT_EQ(releases[i].block, i + 1);
        EXPECT_EQ(release.channel, 2u);
        EXPECT_EQ(release.size, 12 + 4 * counts[i]);
        EXPECT_EQ(peers::GetU32(release.bytes, 8), counts[i]);
        std::vector<uint32_t> handles = Words(release, 12);
        ASSERT_EQ(handles.size(), counts[i]);
        for (uint32_t handle : handles) EXPECT_EQ(handle, next++);
    }
    EXPECT_EQ(CommandsOf(blocks, 11).size(), 600u);
}

// A renderer replays a block's releases after its creations, so an index released in a block must not be created
// again in it; with reuse off it never comes back.
TEST(HandleTable, AReleasedIndexReturnsOnlyAfterTheBlockThatAnnouncesIt)
{
    for (bool reuse : {true, false}) {
        ScriptedRenderer renderer;
        renderer.SetPromptPings(true);
        auto game = Start(Probe({L"ProbeReuseAfterBlock", L"ProbeAwaitRenderer"},
                                {{"Cloud.HandleTable.NumberOfSharedElements", "10"},
                                 {"Cloud.HandleTable.NumberOfPrivateElements", "4"},
                                 {"Cloud.HandleTable.ReuseIndexes", reuse ? "true" : "false"}},
                                renderer.Port()));
        ASSERT_TRUE(renderer.Accept());
        ASSERT_TRUE(renderer.SendHandshake());
        ASSERT_TRUE(renderer.WaitForMessages(reuse ? 2 : 1));
        ASSERT_TRUE(Release(renderer));
        ChildResult result = game.get();
        ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_TRUE(Contains(result.debugOutput, "inside the block: 0\n")) << result.debugOutput;
        EXPECT_TRUE(Contains(result.debugOutput, reuse ? "after the block: 11\n" : "after the block: 0\n"))
            << result.debugOutput;
        EXPECT_EQ(result.reports, reuse ? 1 : 2);

        std::vector<peers::Block> blocks = Blocks(renderer);
        ASSERT_EQ(blocks.size(), reuse ? 2u : 1u);
        auto releases = CommandsOf(blocks, 44);
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0].block, 0u);
        EXPECT_EQ(Words(releases[0].command, 8), (std::vector<uint32_t>{2, 11, 12}));
        std::vector<std::pair<size_t, uint32_t>> creations;
        for (const Found& found : CommandsOf(blocks, 11))
            creations.push_back({found.block, Words(found.command, 8)[0]});
        std::vector<std::pair<size_t, uint32_t>> expected = {{0, 11}, {0, 12}, {0, 13}, {0, 14}};
        if (reuse) expected.push_back({1, 11});
        EXPECT_EQ(creations, expected);
    }
}

// Replies reach a proxy by handle, or by key and handle, with the length that the command carried; all others drop.
TEST(ReplyRouting, RepliesReachTheirProxyByKeyAndHandleOnly)
{
    ScriptedRenderer renderer;
    auto game = Start(Probe({L"ProbeReplies"}, {}, renderer.Port()));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    auto reply = [](uint32_t key, uint32_t handle, uint32_t dataSize, const Bytes& payload) {
        return peers::CommandSpec{68, 3, peers::ReplyRecord(key, handle, 1, 2, 3, dataSize, payload)};
    };
    Bytes eight = {9, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(renderer.SendBody(peers::BuildBlock({
        reply(0, 26003, 8, eight),          // released
        reply(5, 26002, 8, eight),          // another key
        reply(0, 26002, 8, eight),          // keyed proxy without its key
        reply(77, 26001, 8, eight),         // a key for an unkeyed proxy
        reply(0, 0, 8, eight),              // no handle
        reply(0, 100001, 8, eight),         // past the table
        reply(0, 26000, 8, eight),          // a reserved index
        reply(0, 26001, 8, eight),          // taken
        reply(77, 26002, 4, {7, 0, 0, 0}),  // taken
    })));
    ChildResult result = game.get();
    const std::string& out = result.mainThreadOutput;
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0);
    EXPECT_TRUE(Contains(out, "handles 26001 26002\n")) << out;
    EXPECT_TRUE(Contains(out, "reply to 26001: payload=8 data=8 words=1,2,3 first=9\n"
                              "reply to 26002: payload=4 data=4 words=1,2,3 first=7\n"
                              "replies done\n"))
        << out;
    size_t count = 0;
    for (size_t at = out.find("reply to"); at != std::string::npos; at = out.find("reply to", at + 1)) ++count;
    EXPECT_EQ(count, 2u) << out;
}

// The receiver sees the payload's real length whatever the envelope claims, and a reply that it refuses ends the
// session rather than leaving its waiter waiting.
TEST(ReplyRouting, ARefusedReplyEndsTheSessionOfItsWaiter)
{
    ScriptedRenderer renderer;
    ChildOptions options = Probe({L"ProbeReplies"}, {}, renderer.Port());
    options.timeout = std::chrono::seconds(20);
    auto game = Start(options);
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    ASSERT_TRUE(
        renderer.SendBody(peers::BuildBlock({{68, 3, peers::ReplyRecord(0, 26001, 0, 0, 0, 1000, {1, 2, 3, 4})}})));
    ChildResult result = game.get();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "reply to 26001: payload=4 data=1000")) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "Session closed. Exiting.")) << result.debugOutput;
    EXPECT_FALSE(Contains(result.debugOutput, "replies done"));
}

// A texture's surface keeps its own description; a DXGI device counts its references on its device, so a game that
// still holds it keeps the device alive.
TEST(DxgiFaces, ASurfaceKeepsItsDescriptionAndADxgiDeviceItsDevice)
{
    ChildResult result = tests::RunChild(Probe({L"ProbeDxgiFaces"}, {}));
    const std::string& out = result.mainThreadOutput;
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
    EXPECT_TRUE(Contains(out, "surface: 00000000 256x128 format=77 samples=1 of=4294967295\n"
                              "surface resource: 80004002 untouched=1\n"
                              "surface subobject: 00000000 same=1\n"
                              "surface parent: 80004002 null=1\n"))
        << result.debugOutput;
    EXPECT_TRUE(Contains(out, "dxgi device: addref=2 device=00000000 same=1 of=4294967295\n"
                              "dxgi device base: 00000000 same=1\n"
                              "dxgi device adapter: 00000000 vendor=10de\n"
                              "device kept: 1, then 0\n"))
        << result.debugOutput;
}

}  // namespace
