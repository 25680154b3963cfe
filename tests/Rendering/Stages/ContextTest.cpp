// The device context proxies in a real child process (a probe DLL built from the library's objects) against the
// scripted renderer: what the game's calls put into the stream, read back with the peers' own code.

#include "Networking/ClientSession/GameChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tests::game;
using peers::Command;
using peers::GetU32;

ChildOptions Probe(uint16_t port, const std::vector<std::wstring>& exports,
                   const std::map<std::string, std::string>& extra = {})
{
    ChildOptions options = Game(port, exports, extra);
    options.arguments[1] = (tests::BinDir() / L"ContextProbe.dll").wstring();
    options.arguments.insert(options.arguments.end(), {L"call", L"ProbeAwaitRenderer"});
    return options;
}

// The channel-0 commands of every block, cut at the probe's marker draws (Draw(0, n)): steps[n] holds what came
// after marker n and before the next one.
std::map<uint32_t, std::vector<Command>> Steps(const std::vector<peers::Block>& blocks)
{
    std::map<uint32_t, std::vector<Command>> steps;
    uint32_t step = 0;
    for (const peers::Block& block : blocks) {
        for (const Command& command : block.commands) {
            if (command.channel != 0) continue;
            if (command.fid == 34 && GetU32(command.bytes, 12) == 2 && GetU32(command.bytes, 16) == 0) {
                step = GetU32(command.bytes, 20);
                steps[step];
                continue;
            }
            steps[step].push_back(command);
        }
    }
    return steps;
}

std::vector<uint32_t> Fids(const std::vector<Command>& commands)
{
    std::vector<uint32_t> fids;
    fids.reserve(commands.size());
    for (const Command& command : commands) fids.push_back(command.fid);
    return fids;
}

std::vector<uint32_t> Words(const Command& command, size_t from, size_t count)
{
    std::vector<uint32_t> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) words.push_back(GetU32(command.bytes, from + 4 * i));
    return words;
}

// The value after "name " on the line that starts with it ("name a=1 b=2" gives "a=1 b=2").
std::string Line(const ChildResult& result, const std::string& name)
{
    size_t at = result.debugOutput.find(name + " ");
    if (at == std::string::npos) return {};
    size_t end = result.debugOutput.find('\n', at);
    return result.debugOutput.substr(at + name.size() + 1, end - at - name.size() - 1);
}

uint32_t Field(const std::string& line, const std::string& key)
{
    size_t at = line.find(key + "=");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(line.substr(at + key.size() + 1)));
}

// Waits until the probe's closing marker (Draw(0, 999)) has arrived, then lets the game go.
bool AwaitEnd(ScriptedRenderer& renderer)
{
    bool ended = peers::WaitUntil([&] { return Steps(Blocks(renderer)).count(999) > 0; }, std::chrono::seconds(60));
    Release(renderer);
    return ended;
}

struct ProbeRun {
    ChildResult result;
    std::map<uint32_t, std::vector<Command>> steps;
    std::vector<peers::Block> blocks;
};

ProbeRun RunProbe(const std::vector<std::wstring>& exports, const std::map<std::string, std::string>& extra = {})
{
    ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    auto game = Start(Probe(renderer.Port(), exports, extra));
    ProbeRun run;
    if (!renderer.Accept() || !renderer.SendHandshake() || !renderer.WaitForMessages(1)) {
        run.result = game.get();
        return run;
    }
    EXPECT_TRUE(AwaitEnd(renderer));
    run.result = game.get();
    run.blocks = Blocks(renderer);
    run.steps = Steps(run.blocks);
    return run;
}

TEST(ContextFilters, RepeatedBindsSendNothingAndChangedSlotsTravelAsMasksAndRuns)
{
    ProbeRun run = RunProbe({L"ProbeFilters"});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    auto& steps = run.steps;
    std::string handles = Line(run.result, "handles");
    uint32_t a = Field(handles, "a"), x = Field(handles, "x"), c = Field(handles, "c"), b = Field(handles, "b");

    // {A, X, C} from slot 2, the same again, then {A, B, C}: only slot 3 changes.
    ASSERT_EQ(Fids(steps[1]), std::vector<uint32_t>{54});
    EXPECT_EQ(Words(steps[1][0], 8, 5), (std::vector<uint32_t>{4, 0x1C, a, x, c}));
    EXPECT_TRUE(steps[2].empty());
    ASSERT_EQ(Fids(steps[3]), std::vector<uint32_t>{54});
    EXPECT_EQ(steps[3][0].size, 20u);
    EXPECT_EQ(Words(steps[3][0], 8, 3), (std::vector<uint32_t>{4, 0x8, b}));

    // Five changed views go as the mask form; two, of which one changed, as a run of one; the repeat as nothing.
    ASSERT_EQ(Fids(steps[4]), std::vector<uint32_t>{57});
    EXPECT_EQ(steps[4][0].size, 28u + 20u);
    EXPECT_EQ(GetU32(steps[4][0].bytes, 12), 0x1Fu);
    ASSERT_EQ(Fids(steps[5]), std::vector<uint32_t>{56});
    EXPECT_EQ(Words(steps[5][0], 8, 3), (std::vector<uint32_t>{4, 1, 1}));

    // The sampled texture becomes a target: its view is taken out, a bind while it is the target sends nothing
    // (it would be hidden), and once the target goes the same bind is sent again.
    ASSERT_EQ(Fids(steps[6]), (std::vector<uint32_t>{56, 66, 66, 56}));
    uint32_t sampled = GetU32(steps[6][0].bytes, 20);
    EXPECT_NE(sampled, 0u);
    EXPECT_EQ(GetU32(steps[6][3].bytes, 20), sampled);
    EXPECT_EQ(Line(run.result, "hidden"), "view: 1");

    // Unbinding all vertex buffers sends 32 empty slots once.
    ASSERT_EQ(Fids(steps[7]), (std::vector<uint32_t>{53, 53}));
    EXPECT_EQ(Words(steps[7][1], 8, 2), (std::vector<uint32_t>{0, 32}));
    EXPECT_EQ(steps[7][1].size, 16u + 12u * 32u);

    // The default blend factor and mask, given or implied, are no change; a changed alpha factor is.
    ASSERT_EQ(Fids(steps[8]), std::vector<uint32_t>{64});
    EXPECT_EQ(GetU32(steps[8][0].bytes, 24), 0x3F000000u);

    // All three viewports travel; the shadow keeps the one before the empty one.
    ASSERT_EQ(Fids(steps[9]), (std::vector<uint32_t>{63, 54}));
    EXPECT_EQ(GetU32(steps[9][0].bytes, 8), 3u);
    EXPECT_EQ(Line(run.result, "viewports"), "kept: 1 of 1");
    EXPECT_EQ(Line(run.result, "bound"), "buffer: refs=2 back=1");

    ASSERT_EQ(Fids(steps[10]), std::vector<uint32_t>{33});
    EXPECT_EQ(GetU32(steps[10][0].bytes, 12), 0u);
    EXPECT_EQ(Line(run.result, "cleared"), "blend: state=0 factor=1,1,1,1 mask=ffffffff");

    ASSERT_EQ(Fids(steps[11]), (std::vector<uint32_t>{34, 34, 35}));
    EXPECT_EQ(Words(steps[11][0], 12, 6), (std::vector<uint32_t>{2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(Words(steps[11][1], 12, 6), (std::vector<uint32_t>{3, 6, 0, 0xFFFFFFFC, 0, 0}));
    EXPECT_EQ(steps[11][2].size, 68u);
    EXPECT_EQ(Words(steps[11][2], 52, 4), (std::vector<uint32_t>{1, a, 16, 0}));
    EXPECT_EQ(Words(steps[11][2], 12, 10), std::vector<uint32_t>(10, 0));
}

TEST(ContextUpdates, OnlyWrittenPagesAndChangedBytesTravel)
{
    for (bool squareFix : {false, true}) {
        SCOPED_TRACE(squareFix ? "square textures raw" : "default");
        ProbeRun run =
            RunProbe({L"ProbeUpdates"}, {{"Cloud.Performance.SquareTextureSlowdownFix", squareFix ? "true" : "false"}});
        ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
        EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
        auto& steps = run.steps;

        // The third page of a 64 KiB dynamic buffer; a map that writes nothing sends nothing, unless it discards.
        ASSERT_EQ(Fids(steps[1]), std::vector<uint32_t>{43});
        EXPECT_EQ(Words(steps[1][0], 16, 4), (std::vector<uint32_t>{4, 0, 8192, 4096}));
        EXPECT_TRUE(steps[2].empty());
        ASSERT_EQ(Fids(steps[3]), std::vector<uint32_t>{43});
        EXPECT_EQ(GetU32(steps[3][0].bytes, 28), 0u);
        EXPECT_EQ(steps[3][0].size, 40u);
        EXPECT_EQ(Line(run.result, "map:"), "00000000 pitch=65536");

        ASSERT_EQ(Fids(steps[4]), std::vector<uint32_t>{38});
        const Command& large = steps[4][0];
        if (squareFix) {
            EXPECT_EQ(Words(large, 56, 2), (std::vector<uint32_t>{4, 0}));
            EXPECT_EQ(large.size, 64u + 4194304u);
        } else {
            EXPECT_EQ(Words(large, 56, 2), (std::vector<uint32_t>{6, 4194304}));
            EXPECT_EQ(large.size, 64u + 1048576u);
        }
        EXPECT_EQ(GetU32(large.bytes, 20), 4096u);

        // Padded rows arrive packed; an empty box, a box past the texture and a missing subresource send nothing.
        ASSERT_EQ(Fids(steps[5]), std::vector<uint32_t>{38});
        const Command& small = steps[5][0];
        EXPECT_EQ(small.size, 64u + 400u);
        EXPECT_EQ(Words(small, 20, 3), (std::vector<uint32_t>{40, 0, 0}));
        EXPECT_EQ(small.bytes[64 + 39], 1);
        EXPECT_EQ(small.bytes[64 + 40], 2);
        EXPECT_EQ(small.bytes[64 + 399], 10);

        // The first reset matches the initial data that never entered a shadow, yet goes; once the buffer is bound
        // for writing on the GPU, each equal reset goes raw too. The box past its end goes nowhere.
        ASSERT_EQ(Fids(steps[6]), (std::vector<uint32_t>{38, 59, 38, 38}));
        for (size_t i : {0, 2, 3}) {
            EXPECT_EQ(Words(steps[6][i], 56, 2), (std::vector<uint32_t>{1, 256})) << i;
            EXPECT_EQ(steps[6][i].size, 64u + 256u) << i;
        }

        ASSERT_EQ(Fids(steps[7]), (std::vector<uint32_t>{43, 43, 40}));
        ASSERT_EQ(Fids(steps[8]), std::vector<uint32_t>{43});
        EXPECT_EQ(Words(steps[8][0], 24, 2), (std::vector<uint32_t>{8192, 4096}));
        EXPECT_LT(steps[8][0].size, 40u + 64u);
        ASSERT_EQ(Fids(steps[9]), std::vector<uint32_t>{39});
        EXPECT_EQ(Words(steps[9][0], 40, 6), (std::vector<uint32_t>{0, 0, 0, 256, 1, 1}));
    }
}

TEST(ContextDeferred, AListRecordedWithReleasedObjectsReplaysItsCommandsAndShadowWork)
{
    ProbeRun run = RunProbe({L"ProbeDeferred"});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    auto& steps = run.steps;
    std::string handles = Line(run.result, "handles");
    uint32_t target = Field(handles, "target"), copy = Field(handles, "copy");
    // The game let the buffer go; the deferred context's binding and each of the list's three records that name it
    // still hold it.
    EXPECT_EQ(Line(run.result, "finish:"), "00000000 target refs=4");

    // The update of bytes 256 to 511 is coded against the shadow: only its one changed unit travels.
    ASSERT_EQ(Fids(steps[1]), (std::vector<uint32_t>{38, 54, 40, 34}));
    const Command& update = steps[1][0];
    EXPECT_EQ(GetU32(update.bytes, 12), target);
    EXPECT_EQ(Words(update, 32, 6), (std::vector<uint32_t>{256, 0, 0, 512, 1, 1}));
    EXPECT_NE(GetU32(update.bytes, 56), 1u);
    EXPECT_LT(update.size, 64u + 256u);
    EXPECT_EQ(Words(steps[1][2], 12, 2), (std::vector<uint32_t>{target, copy}));
    EXPECT_EQ(GetU32(steps[1][3].bytes, 8), static_cast<uint32_t>(std::stoul(Line(run.result, "context"))));

    // Run again: the unchanged update finds the shadow up to date, and the binding is sent again since the
    // renderer's state is no longer known.
    ASSERT_EQ(Fids(steps[2]), (std::vector<uint32_t>{54, 40, 34}));
    EXPECT_TRUE(steps[3].empty());
    // The replayed copy reached the destination's shadow.
    EXPECT_TRUE(steps[4].empty());
}

// After a command list, and in a new deferred context, each slot of each binding kind is unknown by itself: binding
// one slot leaves the others unknown, so binding them back to what the shadow holds still travels.
TEST(ContextDeferred, SlotsStayUnknownOneByOneAfterACommandList)
{
    ProbeRun run = RunProbe({L"ProbeListBindings"});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    const struct {
        const char* kind;
        uint32_t step;
        uint32_t fid;
    } cases[] = {{"constant buffers", 1, 54},
                 {"samplers", 2, 55},
                 {"views", 3, 56},
                 {"vertex buffers", 4, 53},
                 {"new deferred samplers", 5, 55}};
    for (const auto& c : cases) {
        EXPECT_EQ(Fids(run.steps[c.step]), (std::vector<uint32_t>{c.fid, c.fid})) << c.kind;
    }
    // A replayed discarding map of the bytes that the exact shadow holds is not sent at all.
    EXPECT_EQ(Fids(run.steps[6]), std::vector<uint32_t>{43});
    EXPECT_TRUE(run.steps.count(7) && run.steps[7].empty()) << Fids(run.steps[7]).size();
    EXPECT_TRUE(run.steps.count(8));
}

TEST(ContextUpdates, TextureMapsSendTheShadowInItsOwnLayout)
{
    ProbeRun run = RunProbe({L"ProbeTextureMaps"});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    auto& steps = run.steps;
    // Rows 128 bytes apart, sent raw as they lie.
    EXPECT_EQ(Line(run.result, "map 1.0:"), "00000000 512 51200");
    ASSERT_EQ(Fids(steps[1]), std::vector<uint32_t>{43});
    EXPECT_EQ(Words(steps[1][0], 28, 3), (std::vector<uint32_t>{51200, 0, 51200}));
    EXPECT_EQ(steps[1][0].size, 40u + 51200u);
    // 512 x 512 goes as BC3, a quarter of the shadow; 100 x 512 too, its padding zeros behind the blocks; a height
    // that makes no whole blocks goes raw.
    struct Case {
        uint32_t step, length, mode, payload;
    } cases[] = {{2, 1048576, 6, 262144}, {3, 262144, 6, 65536}, {4, 1052672, 0, 1052672}};
    for (const Case& c : cases) {
        ASSERT_EQ(Fids(steps[c.step]), std::vector<uint32_t>{43}) << c.step;
        const Command& unmap = steps[c.step][0];
        EXPECT_EQ(Words(unmap, 28, 3), (std::vector<uint32_t>{c.length, c.mode, c.payload})) << c.step;
        EXPECT_EQ(unmap.size, 40u + c.payload) << c.step;
    }
    const Command& narrow = steps[3][0];
    EXPECT_NE(narrow.bytes[40 + 51200 - 16], 0);  // the last block's first alpha end point
    EXPECT_EQ(std::count(narrow.bytes.begin() + 40 + 51200, narrow.bytes.end(), 0), 65536 - 51200);
    // Two levels open at once each close with their own record.
    ASSERT_EQ(Fids(steps[5]), (std::vector<uint32_t>{43, 43}));
    EXPECT_EQ(GetU32(steps[5][0].bytes, 20), 1u);
    EXPECT_EQ(GetU32(steps[5][1].bytes, 20), 0u);
    EXPECT_EQ(GetU32(steps[5][0].bytes, 28), 128u * 32u);
    EXPECT_EQ(Line(run.result, "refused:"), "80070057 80070057");
    EXPECT_TRUE(steps[6].empty());

    // The box's two slices of four rows of 16 bytes, packed; the volume's shadow rows lie 128 bytes apart.
    ASSERT_EQ(Fids(steps[7]), (std::vector<uint32_t>{38, 43}));
    const Command& update = steps[7][0];
    EXPECT_EQ(update.size, 64u + 128u);
    EXPECT_EQ(Words(update, 20, 3), (std::vector<uint32_t>{16, 64, 0}));
    EXPECT_EQ(Words(update, 56, 2), (std::vector<uint32_t>{4, 0}));
    EXPECT_EQ(update.bytes[64], 16);       // slice 1, row 0
    EXPECT_EQ(update.bytes[64 + 16], 17);  // slice 1, row 1
    EXPECT_EQ(update.bytes[64 + 64], 32);  // slice 2, row 0
    EXPECT_EQ(Line(run.result, "volume map:"), "00000000 128 1024");
    EXPECT_EQ(Words(steps[7][1], 28, 3), (std::vector<uint32_t>{4096, 0, 4096}));
}

TEST(ContextDeferred, DeferredMapsNestedListsAndADepthViewOverASampledTexture)
{
    ProbeRun run = RunProbe({L"ProbeDeferredMaps"});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    auto& steps = run.steps;
    // A map that does not overwrite starts from what the context last unmapped.
    EXPECT_EQ(Line(run.result, "no overwrite"), "starts with: 90");
    // The inner list went into the outer one, which reaches the stream only when the immediate context runs it:
    // the whole first unmap, then only the changed unit of the second, then both draws.
    ASSERT_EQ(Fids(steps[1]), (std::vector<uint32_t>{43, 43, 34, 34}));
    EXPECT_EQ(Words(steps[1][0], 28, 2), (std::vector<uint32_t>{256, 1}));
    EXPECT_LT(steps[1][1].size, 40u + 256u);
    EXPECT_EQ(GetU32(steps[1][2].bytes, 20), 77u);
    EXPECT_EQ(GetU32(steps[1][3].bytes, 20), 78u);

    // The depth view leaves the sampled view in the shadow, yet its next bind is sent, once.
    EXPECT_EQ(Line(run.result, "depth bound,"), "view kept: 1");
    ASSERT_EQ(Fids(steps[2]), (std::vector<uint32_t>{56, 66, 56}));
    EXPECT_EQ(GetU32(steps[2][2].bytes, 20), GetU32(steps[2][0].bytes, 20));
}

TEST(ContextReadMap, AReadMapWaitsForTheRenderersContents)
{
    ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    auto game = Start(Probe(renderer.Port(), {L"ProbeReadMap"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    auto maps = Steps(Blocks(renderer))[0];
    ASSERT_EQ(Fids(maps), std::vector<uint32_t>{42});
    uint32_t buffer = GetU32(maps[0].bytes, 12);
    EXPECT_EQ(Words(maps[0], 16, 2), (std::vector<uint32_t>{1, 0}));
    Bytes contents(64);
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(renderer.SendBody(peers::BuildBlock({{68, 3, peers::ReplyRecord(0, buffer, 0, 1, 64, 64, contents)}})));
    EXPECT_TRUE(AwaitEnd(renderer));
    ChildResult result = game.get();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(Line(result, "read:"), "00000000 first=1 last=64");
    // The Unmap of a read sends nothing.
    auto steps = Steps(Blocks(renderer));
    EXPECT_EQ(Fids(steps[0]), std::vector<uint32_t>{42});
}

TEST(ContextReadMap, ARendererThatGoesDuringAReadMapEndsTheGame)
{
    ScriptedRenderer renderer;
    auto game = Start(Probe(renderer.Port(), {L"ProbeReadMap"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(renderer.WaitForMessages(1));
    renderer.Close();
    ChildResult result = game.get();
    EXPECT_EQ(result.exitCode & 0xFF, 0xFFu) << result.debugOutput;
    EXPECT_TRUE(Contains(result.debugOutput, "Session closed. Exiting.")) << result.debugOutput;
    EXPECT_FALSE(Contains(result.debugOutput, "read:"));
}

// A reply for another key is dropped and the map goes on waiting; a reply that breaks the rules for the waiting
// buffer ends the session, and with it the game, rather than leaving the map to wait for ever or writing past it.
TEST(ContextReadMap, BadRepliesNeitherOverrunNorHang)
{
    Bytes contents(64, 7);
    struct Case {
        const char* name;
        uint32_t key, mode, units, dataSize;
        bool completes;
    } cases[] = {
        {"another key", 5, 1, 64, 64, true},
        {"data size beyond the buffer", 0, 1, 64, 1u << 30, false},
        {"unit numbers past the buffer", 0, 2, 200, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRenderer renderer;
        renderer.SetPromptPings(true);
        auto game = Start(Probe(renderer.Port(), {L"ProbeReadMap"}));
        ASSERT_TRUE(renderer.Accept());
        ASSERT_TRUE(renderer.SendHandshake());
        ASSERT_TRUE(renderer.WaitForMessages(1));
        uint32_t buffer = GetU32(Steps(Blocks(renderer))[0].at(0).bytes, 12);
        ASSERT_TRUE(renderer.SendBody(
            peers::BuildBlock({{68, 3, peers::ReplyRecord(c.key, buffer, 0, c.mode, c.units, c.dataSize, contents)}})));
        if (c.completes) {
            ASSERT_TRUE(
                renderer.SendBody(peers::BuildBlock({{68, 3, peers::ReplyRecord(0, buffer, 0, 1, 64, 64, contents)}})));
            EXPECT_TRUE(AwaitEnd(renderer));
        } else {
            Release(renderer);
        }
        ChildResult result = game.get();
        if (c.completes) {
            EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
            EXPECT_EQ(Line(result, "read:"), "00000000 first=7 last=7");
        } else {
            EXPECT_EQ(result.exitCode & 0xFF, 0xFFu) << result.debugOutput;
            EXPECT_TRUE(Contains(result.debugOutput, "Session closed. Exiting.")) << result.debugOutput;
        }
    }
}

TEST(ContextQueries, FixedAnswersAndAnOcclusionResultThatArrivesLater)
{
    ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    auto game = Start(Probe(renderer.Port(), {L"ProbeQueries"}));
    ASSERT_TRUE(renderer.Accept());
    ASSERT_TRUE(renderer.SendHandshake());
    // Begin and End, then requests while the game polls.
    std::vector<Command> sent;
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            sent = Steps(Blocks(renderer))[0];
            return sent.size() >= 4;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(sent[0].fid, 45u);
    EXPECT_EQ(sent[1].fid, 34u);
    EXPECT_EQ(sent[2].fid, 46u);
    EXPECT_EQ(sent[3].fid, 47u);
    uint32_t query = GetU32(sent[0].bytes, 12);
    EXPECT_EQ(GetU32(sent[3].bytes, 12), query);
    Bytes result8(8, 0);
    result8[0] = 0x00;
    result8[1] = 0x10;  // 4096 samples
    // The third query of the process has key 3.
    ASSERT_TRUE(renderer.SendBody(peers::BuildBlock({{68, 3, peers::ReplyRecord(3, query, 0, 0, 8, 8, result8)}})));
    EXPECT_TRUE(AwaitEnd(renderer));
    ChildResult result = game.get();
    ASSERT_EQ(result.exitCode, 0u) << result.debugOutput;
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
    EXPECT_EQ(Line(result, "event:"), "00000000 1");
    EXPECT_EQ(Line(result, "disjoint short:"), "00000000 7");
    EXPECT_EQ(Line(result, "disjoint:"), "00000000 1000000000 0");
    EXPECT_EQ(Line(result, "occlusion first:"), "00000001 poll=00000001");
    EXPECT_EQ(Line(result, "occlusion:"), "00000000 4096 poll=00000000");
    // At most one request a millisecond: far fewer than the polls.
    size_t requests = 0;
    for (const Command& command : Steps(Blocks(renderer))[0]) requests += command.fid == 47;
    EXPECT_GE(requests, 1u);
}

TEST(ContextLifetime, BindingsThatAreDroppedReleaseTheirObjects)
{
    ProbeRun run =
        RunProbe({L"ProbeLifetime"}, {{"Cloud.HandleTable.NumberOfPrivateElements", "64"}, {"Probe.Frames", "300"}});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    EXPECT_FALSE(Contains(run.result.debugOutput, "exhausted")) << run.result.debugOutput;
    EXPECT_TRUE(Contains(run.result.debugOutput, "lifetime done"));
}

}  // namespace
