// The device, its objects and the swap chain through the built library in a stand-in game, against the scripted
// renderer, which reads every record with the peers' own code.

#include "Common/Utility/Crc32cHash.h"
#include "Peers/ScriptedPlayer.h"
#include "Rendering/D3D11/D3D11GameRun.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using peers::GetU32;
using tests::d3d11::GameRun;
using tests::d3d11::RunGame;

std::vector<uint32_t> Words(const peers::Command& command, size_t from, size_t count)
{
    std::vector<uint32_t> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) words.push_back(GetU32(command.bytes, from + 4 * i));
    return words;
}

TEST(D3D11Device, TheFirstFrameNamesItsObjectsInCreationOrderAndTheFactorySnapsTo720p)
{
    GameRun run = RunGame(L"first-frame", 3);
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    EXPECT_EQ(run.answers["create"], "00000000 level=b000");

    auto created = run.CommandsOf(3);
    ASSERT_EQ(created.size(), 1u);
    const peers::Command& device = created[0].command;
    EXPECT_EQ(device.size, 76u);
    EXPECT_EQ(device.channel, 1u);
    EXPECT_EQ(Words(device, 8, 2), (std::vector<uint32_t>{640, 480}));
    EXPECT_EQ(GetU32(device.bytes, 48), 1u);  // buffer count
    EXPECT_EQ(Words(device, 64, 3), (std::vector<uint32_t>{26001, 26003, 26004}));

    auto buffers = run.CommandsOf(27);
    ASSERT_EQ(buffers.size(), 4u);
    EXPECT_EQ(buffers[0].command.size, 28u);
    EXPECT_EQ(Words(buffers[0].command, 8, 5), (std::vector<uint32_t>{26001, 26002, 0, 0, 0}));

    auto draws = run.CommandsOf(34);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].command.size, 36u);
    EXPECT_EQ(Words(draws[0].command, 12, 3), (std::vector<uint32_t>{2, 3, 0}));

    // The test present sends nothing; each real one carries the frame number before it.
    auto presents = run.CommandsOf(36);
    ASSERT_EQ(presents.size(), 3u);
    EXPECT_EQ(presents[0].command.size, 48u);
    EXPECT_EQ(presents[0].command.channel, 0u);
    EXPECT_EQ(Words(presents[0].command, 8, 3), (std::vector<uint32_t>{26001, 0, 0}));
    EXPECT_EQ(GetU32(presents[0].command.bytes, 24), 0u);
    EXPECT_EQ(Words(presents[1].command, 8, 3), (std::vector<uint32_t>{26005, 1, 0}));
    EXPECT_EQ(GetU32(presents[1].command.bytes, 24), 1u);
    EXPECT_LE(peers::GetF64(presents[0].command.bytes, 32), peers::GetF64(presents[0].command.bytes, 40));
    EXPECT_EQ(created[0].block, 0u);
    EXPECT_EQ(presents[1].block, 1u);

    // The factory's swap chain: the window's size taken into the game's description, and snapped to 720p.
    EXPECT_EQ(run.answers["factory swap chain"], "00000000 1280x720");
    // Only the first swap chain's window becomes the game window.
    EXPECT_EQ(run.answers["size boxes"], "game window 0, second window 1");
    EXPECT_EQ(run.answers["factory back buffer"], "1280x720 bind=20");
    EXPECT_EQ(run.answers["bad buffer"], "887a0001 null=1");
    auto factory = run.CommandsOf(2);
    ASSERT_EQ(factory.size(), 2u);
    EXPECT_EQ(factory[0].command.size, 72u);
    EXPECT_EQ(Words(factory[0].command, 8, 4), (std::vector<uint32_t>{26003, 26005, 1280, 720}));
    EXPECT_EQ(GetU32(factory[0].command.bytes, 56), 2u);  // buffer count
    EXPECT_EQ(Words(buffers[1].command, 8, 5), (std::vector<uint32_t>{26005, 26006, 26007, 0, 0}));
    EXPECT_EQ(run.answers["back buffer surface"], "1280x720 format=28");

    // ResizeBuffers keeps the count and the format, takes the window's size and sends only the new handles; a
    // present with a flag beside the test flag is a full one, and announces the old buffers.
    EXPECT_EQ(run.answers["resized"], "00000000 1300x740 buffers=2 format=28");
    EXPECT_EQ(Words(buffers[2].command, 8, 5), (std::vector<uint32_t>{26005, 26008, 26009, 0, 0}));
    EXPECT_EQ(Words(buffers[3].command, 8, 5), (std::vector<uint32_t>{26010, 26011, 26012, 26013, 26014}));
    EXPECT_EQ(Words(presents[2].command, 8, 3), (std::vector<uint32_t>{26005, 0, 3}));
    auto releases = run.CommandsOf(44);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].block, 2u);
    EXPECT_EQ(Words(releases[0].command, 8, 3), (std::vector<uint32_t>{2, 26006, 26007}));
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

std::vector<uint8_t> Slice(const peers::Command& command, size_t from, size_t length)
{
    if (from + length > command.bytes.size()) return {};
    return {command.bytes.begin() + from, command.bytes.begin() + from + length};
}

TEST(D3D11Device, EveryCreationWritesItsRecordWithTheGamesDescriptionAndPackedData)
{
    GameRun run = RunGame(L"creations", 1);
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    EXPECT_EQ(run.answers["probe"], "00000001");

    // Handles: swap chain 26001, back buffer 26002, device 26003, context 26004, then one per creation in order.
    struct Case {
        uint32_t fid;
        size_t nth;
        uint32_t size;
        size_t offset;
        std::vector<uint32_t> words;
    } cases[] = {
        {11, 0, 52 + 64, 8, {26003, 26005, 64, 0, 1, 0, 0, 0, 0, 0, 1}},
        {11, 1, 52, 8, {26003, 26006, 64, 0, 1, 0, 0, 0, 0, 0, 0}},
        {13, 0, 28 + 24, 8, {26007, 0, 12}},  // rows 16 bytes apart travel packed, with the packed pitch
        {13, 18, 28 + 4, 8, {26008, 17, 4, 0, 4}},
        {15, 0, 64, 8, {26003, 26007, 3, 2, 1, 1, 28}},
        {15, 1, 64, 8, {26003, 26008, 256, 64, 0, 2, 28}},  // MipLevels 0 as the game gave it
        {15, 2, 64, 8, {26003, 26009, 4, 4, 1, 1, 0}},
        {14, 0, 564 + 2 * 32, 8, {26003, 26010, 8, 1, 2, 68}},
        {16, 0, 568 + 64, 8, {26003, 26011, 4, 4, 1, 3, 28}},
        {16, 0, 568 + 64, 52, {3, 16, 8, 4, 0}},
        {16, 0, 568 + 64, 312, {64, 16, 4, 0}},
        {4, 0, 24 + 12, 8, {26003, 0, 26012, 12}},
        {6, 0, 22580 + 12, 8, {26003, 0, 26013, 0, 1}},
        {6, 0, 22580 + 12, 22548, {2, 16, 32, 48, 64, 4, 1, 12}},
        {12, 0, 1816 + 12, 8, {26003, 26014, 2}},
        {20, 0, 44, 8, {26003, 26015, 26002, 0, 0, 0, 0, 0, 0}},  // the view before its resource
        {17, 0, 48, 8, {26003, 26002, 26016, 1, 28, 4, 0, 1}},
        {22, 0, 280, 8, {26003, 26017}},
        {22, 1, 280, 8, {26003, 26018}},
        {24, 0, 56, 8, {26003, 26019, 3, 3, 0, 0, 0, 0, 1, 0}},
        {26, 0, 28, 8, {26003, 26020, 1, 0}},
        {21, 0, 16, 8, {26003, 26021}},
    };
    for (const Case& c : cases) {
        auto found = run.CommandsOf(c.fid);
        ASSERT_GT(found.size(), c.nth) << "fid " << c.fid;
        const peers::Command& command = found[c.nth].command;
        EXPECT_EQ(command.size, c.size) << "fid " << c.fid;
        EXPECT_EQ(Words(command, c.offset, c.words.size()), c.words) << "fid " << c.fid << " at " << c.offset;
    }
    EXPECT_EQ(run.CommandsOf(13).size(), 19u);  // none for the format without a size
    EXPECT_EQ(run.CommandsOf(15)[1].command.bytes[60], 18);
    EXPECT_EQ(run.CommandsOf(15)[2].command.bytes[60], 0);
    EXPECT_NE(GetU32(run.CommandsOf(26)[0].command.bytes, 24), 0u);  // the reply key

    // Payloads: the game's bytes, packed rows, and zeros where the game owns nothing.
    EXPECT_EQ(Slice(run.CommandsOf(11)[0].command, 52, 64), Pattern(64, 1));
    std::vector<uint8_t> padded = Pattern(32, 50), packed(padded.begin(), padded.begin() + 12);
    packed.insert(packed.end(), padded.begin() + 16, padded.begin() + 28);
    EXPECT_EQ(Slice(run.CommandsOf(13)[0].command, 28, 24), packed);
    std::vector<uint8_t> pairs = Pattern(16, 100);
    pairs.resize(64, 0);
    EXPECT_EQ(Slice(run.CommandsOf(14)[0].command, 564, 64), pairs);
    EXPECT_EQ(Slice(run.CommandsOf(16)[0].command, 568, 64), Pattern(64, 30));

    // Stream-output names are cut at 31 characters and a missing one is empty; both entries keep their fields.
    const peers::Command& so = run.CommandsOf(6)[0].command;
    std::vector<uint8_t> name = Slice(so, 28, 32);
    EXPECT_EQ(std::string(name.begin(), name.begin() + 31), "AN_EXCEEDINGLY_LONG_SEMANTIC_NA");
    EXPECT_EQ(name[31], 0);
    EXPECT_EQ(Slice(so, 60, 4), (std::vector<uint8_t>{0, 4, 2, 0}));
    EXPECT_EQ(Words(so, 64, 2), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Slice(so, 72, 32), std::vector<uint8_t>(32, 0));
    const peers::Command& layout = run.CommandsOf(12)[0].command;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(layout.bytes.data()) + 76), "TEXCOORD");
    EXPECT_EQ(Words(layout, 76 + 32, 4), (std::vector<uint32_t>{1, 16, 0, 12}));
}

// Everything a game asks that the device answers on its own, with no report: interfaces (the object's own and its
// bases, quietly refused probes), descriptions completed from the resource, the canned capabilities.
TEST(D3D11Device, LocalAnswersFollowTheResourcesAndTheCannedAdapter)
{
    GameRun run = RunGame(L"answers", 1);
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    std::map<std::string, std::string> expected = {
        {"qi device IUnknown", "00000000 self=1 null=0 left=2"},  // the game and the swap chain
        {"qi device ID3D11Debug", "80004002 self=0 null=1 left=0"},
        {"dxgi device", "same=1"},
        {"qi buffer IUnknown", "00000000 self=1 null=0 left=1"},
        {"qi buffer ID3D11Resource", "00000000 self=1 null=0 left=1"},
        {"qi buffer ID3D11Texture2D", "80004002 self=0 null=1 left=0"},
        {"uav of buffer", "dimension=1 elements=256"},
        {"srv of array", "dimension=5 mips=0,10 slices=0,6 format=28"},
        {"srv resource", "same=1 refs=3"},
        {"chain", "mips=5 view mips=5 format=28"},
        {"qi texture IDXGISurface", "00000000 self=0 null=0 left=0"},
        {"surfaces", "differ=1 16x8 format=28"},
        {"rtv of volume", "dimension=8 wslices=0,32 mips=6"},
        {"qi rtv own", "00000000 self=1 null=0 left=1"},
        {"types", "1 3 4"},
        {"quality", "00000000 0, 4 samples 17, 33 samples 80004005"},
        {"format past the table", "00000000 0"},
        {"threading in 4 bytes", "1 7"},
        {"feature level", "b000"},
        {"too large", "8007000e 8007000e 8007000e null=1"},
        {"immediate", "same=1"},
        {"swap chain", "640x480 fullscreen=0 target=0000000000000000 set=887a0022"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(run.answers[key], value) << key;
}

TEST(D3D11Device, ReleasesTravelOnceAFrameAndTheDeviceLivesWhileAnythingHoldsIt)
{
    GameRun run = RunGame(L"lifetime", 4);
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    EXPECT_EQ(run.answers["query refs"], "1 then 0");
    EXPECT_EQ(run.answers["second device"], "00000000 context release=0 again=1");
    EXPECT_EQ(run.answers["dxgi keeps device"], "release=1 qi=00000000 same=1");
    EXPECT_EQ(run.answers["device gone"], "0");
    EXPECT_EQ(run.answers["swap chain keeps device"], "00000000 same=1");
    EXPECT_EQ(run.answers["probe device"], "00000000");
    EXPECT_EQ(run.answers["warp"], "80004005");

    // 600 buffers released within one frame: 512 handles (2,060 bytes), then 88, in release order.
    auto releases = run.CommandsOf(44);
    ASSERT_EQ(releases.size(), 3u);
    uint32_t next = 26005;
    const uint32_t counts[] = {512, 88};
    for (size_t i = 0; i < 2; ++i) {
        const peers::Command& release = releases[i].command;
        EXPECT_EQ(release.size, 12 + 4 * counts[i]);
        EXPECT_EQ(release.channel, 2u);
        EXPECT_EQ(releases[i].block, i);
        ASSERT_EQ(GetU32(release.bytes, 8), counts[i]);
        std::vector<uint32_t> handles = Words(release, 12, counts[i]);
        for (uint32_t handle : handles) EXPECT_EQ(handle, next++);
    }
    // The query is released at once with its own command, and never announced; its index was the first never used.
    auto queryReleases = run.CommandsOf(48);
    ASSERT_EQ(queryReleases.size(), 1u);
    EXPECT_EQ(queryReleases[0].command.size, 12u);
    EXPECT_EQ(GetU32(queryReleases[0].command.bytes, 8), 26605u);
    EXPECT_EQ(queryReleases[0].block, 2u);
    // The second device and its context go together; the first device stays, held by its swap chain.
    EXPECT_EQ(releases[2].block, 3u);
    EXPECT_EQ(Words(releases[2].command, 8, 3), (std::vector<uint32_t>{2, 26607, 26606}));
    // The probe between the two devices took two handles, never recorded nor released.
    auto devices = run.CommandsOf(1);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(Words(devices[0].command, 8, 3), (std::vector<uint32_t>{26606, 1, 26607}));
    EXPECT_EQ(Words(devices[1].command, 8, 3), (std::vector<uint32_t>{26610, 1, 26611}));
}

peers::CommandSpec Reply(uint32_t key, uint32_t handle, uint32_t subresource, uint32_t mode, uint32_t units,
                         uint32_t dataSize, const peers::Bytes& payload)
{
    return {68, 3, peers::ReplyRecord(key, handle, subresource, mode, units, dataSize, payload)};
}

// A read-back waits for the reply of its own resource: replies with another key or for a resource that waits for
// nothing are dropped, and one that breaks the rules (a subresource past the table, a size that is not the
// resource's, a unit past the buffer) or a closed session ends the game with "Session closed. Exiting.", never with
// an access violation or a wait for ever.
TEST(D3D11Device, ReadBackRepliesAreCheckedBeforeTheyAreStored)
{
    const uint32_t buffer = 26005, texture = 26006;
    peers::Bytes contents = Pattern(64, 3), pixels = Pattern(512, 11);
    peers::Bytes wildIndex = {0, 0, 0, 0, 0xE8, 0x03, 0, 0, 1, 2, 3, 4};  // no tail, unit 1000 of 16, its bytes
    struct Case {
        const char* name;
        std::vector<peers::CommandSpec> bufferReplies;  // sent for the buffer's map; empty closes the connection
        std::vector<peers::CommandSpec> textureReplies;
        bool ends;
    } cases[] = {
        {"good",
         {Reply(77, buffer, 0, 1, 64, 64, contents), Reply(0, texture, 0, 0, 512, 512, pixels),
          Reply(0, buffer, 0, 1, 64, 64, contents)},
         {Reply(0, texture, 0, 0, 512, 512, pixels)},
         false},
        {"subresource 99",
         {Reply(0, buffer, 0, 1, 64, 64, contents)},
         {Reply(0, texture, 99, 0, 512, 512, pixels)},
         true},
        {"oversized", {Reply(0, buffer, 0, 1, 64, 1u << 30, contents)}, {}, true},
        {"short texture",
         {Reply(0, buffer, 0, 1, 64, 64, contents)},
         {Reply(0, texture, 0, 0, 512, 512, {1, 2})},
         true},
        {"wild unit", {Reply(0, buffer, 0, 4, 1, 64, wildIndex)}, {}, true},
        {"closed", {}, {}, true},
    };
    for (const Case& c : cases) {
        GameRun run = RunGame(L"read-back", 0, {}, {}, [&](peers::ScriptedRenderer& renderer) {
            if (!tests::d3d11::WaitForCommands(renderer, 42, 1)) return;
            if (c.bufferReplies.empty()) return renderer.Close();
            renderer.SendBody(peers::BuildBlock(c.bufferReplies));
            if (!c.textureReplies.empty() && tests::d3d11::WaitForCommands(renderer, 42, 2))
                renderer.SendBody(peers::BuildBlock(c.textureReplies));
        });
        const std::string& out = run.result.debugOutput;
        EXPECT_FALSE(run.result.timedOut) << c.name;
        if (!c.ends) {
            EXPECT_EQ(run.result.exitCode, 0u) << c.name << out;
            EXPECT_EQ(run.result.reports, 0) << c.name << out;
            EXPECT_EQ(run.answers["buffer read"], "00000000 3 10 181 188") << c.name;
            EXPECT_EQ(run.answers["texture read"], "00000000 pitch=128,512 11 244") << c.name;
            continue;
        }
        EXPECT_EQ(run.result.exitCode, 0xFFFFFFFFu) << c.name << out;
        EXPECT_NE(out.find("Session closed. Exiting."), std::string::npos) << c.name << out;
        EXPECT_EQ(out.find("texture read"), std::string::npos) << c.name << out;
    }
}

// Outside local operation a payload of 512 KiB or more travels as a file-cache command, whole the first time and
// by its hash alone once the renderer has announced that it holds it; in local operation it travels as written.
TEST(D3D11Device, LargeInitialDataTravelsByItsHashWhenTheRendererHoldsIt)
{
    peers::Bytes pixels = Pattern(512 * 512 * 4, 5);
    uint64_t announced = tevra::Crc32cHash64(pixels.data(), pixels.size());
    for (bool cloud : {true, false}) {
        std::map<std::string, std::string> extra;
        if (cloud) extra["Mode"] = "\"cloud\"";
        GameRun run = RunGame(L"initial-data", 1, extra, {announced});
        ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
        auto wrapped = run.CommandsOf(72);
        auto plain = run.CommandsOf(13);
        if (!cloud) {
            EXPECT_TRUE(wrapped.empty());
            ASSERT_EQ(plain.size(), 2u);
            EXPECT_EQ(plain[0].command.size, 28u + 1048576);
            continue;
        }
        ASSERT_EQ(wrapped.size(), 2u);
        EXPECT_TRUE(plain.empty());
        // The announced payload is left out: the record and the wrapped command's 28-byte fixed part.
        EXPECT_EQ(wrapped[0].command.size, 56u);
        EXPECT_EQ(wrapped[0].command.channel, 4u);
        EXPECT_EQ(peers::GetU64(wrapped[0].command.bytes, 8), announced);
        EXPECT_EQ(Words(wrapped[0].command, 16, 3), (std::vector<uint32_t>{28, 1048576, 0}));
        EXPECT_EQ(wrapped[1].command.size, 56u + 1048576);
        EXPECT_EQ(Words(wrapped[1].command, 16, 3), (std::vector<uint32_t>{28, 1048576, 1048576}));
    }
}

// With 64 private handles, two threads that make 18 objects a frame between them never find the table exhausted: each
// released handle comes back once the block that announced it (or a query's own release) has left, and no handle is
// created twice while it lives.
TEST(D3D11Device, HandlesComeBackInTimeWhenThreadsMakeAndReleaseObjectsEveryFrame)
{
    GameRun run = RunGame(L"threads", 60, {{"Cloud.HandleTable.NumberOfPrivateElements", "64"}});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    EXPECT_EQ(run.answers["threads"], "done");
    std::map<uint32_t, size_t> releasedIn;  // handle -> the block that last released it
    std::set<uint32_t> live;
    for (size_t block = 0; block < run.blocks.size(); ++block) {
        for (const peers::Command& command : run.blocks[block].commands) {
            uint32_t fid = command.fid;
            if (fid == 11 || fid == 26) {
                uint32_t handle = GetU32(command.bytes, 12);
                EXPECT_TRUE(live.insert(handle).second) << "created twice: " << handle;
                auto released = releasedIn.find(handle);
                if (released != releasedIn.end()) {
                    EXPECT_LT(released->second, block) << handle;
                }
                EXPECT_GE(handle, 26001u);
                EXPECT_LE(handle, 26064u);
            } else if (fid == 48) {
                live.erase(GetU32(command.bytes, 8));
                releasedIn[GetU32(command.bytes, 8)] = block;
            } else if (fid == 44) {
                for (uint32_t handle : Words(command, 12, GetU32(command.bytes, 8))) {
                    live.erase(handle);
                    releasedIn[handle] = block;
                }
            }
        }
    }
    EXPECT_EQ(run.CommandsOf(11).size(), 60u * 16);
    EXPECT_EQ(run.CommandsOf(48).size(), 60u * 2);
}

// Present paces the frames at Cloud.Performance.MaxFPS and forwards the player's measure value from the game port
// once, ahead of the next present command.
TEST(D3D11Device, PresentPacesTheFramesAndForwardsThePlayersMeasure)
{
    std::mutex mutex;
    std::condition_variable changed;
    uint16_t gamePort = 0;
    auto onOutput = [&](const std::string& text) {
        std::smatch found;
        if (!std::regex_search(text, found, std::regex(R"(Game port listening on port (\d+))"))) return;
        std::lock_guard<std::mutex> held(mutex);
        gamePort = static_cast<uint16_t>(std::stoi(found[1]));
        changed.notify_all();
    };
    peers::ScriptedPlayer player;
    GameRun run = RunGame(
        L"frames", 0, {{"Cloud.Performance.MaxFPS", "30"}}, {},
        [&](peers::ScriptedRenderer& renderer) {
            std::unique_lock<std::mutex> held(mutex);
            if (!changed.wait_for(held, std::chrono::seconds(20), [&] { return gamePort != 0; })) return;
            // Without a session token the player's records act at once.
            if (!player.Connect(gamePort) || !player.SendMeasure(4321)) return;
            held.unlock();
            tests::d3d11::WaitForCommands(renderer, 71, 1);
            tests::d3d11::WaitForCommands(renderer, 36, 31);
        },
        onOutput);
    player.Close();
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;

    // 30 frames at 30 a second: never less than a second, however loaded the machine is.
    int elapsed = std::stoi(run.answers["30 frames"].substr(0, run.answers["30 frames"].find(' ')));
    EXPECT_GE(elapsed, 900);

    auto measures = run.CommandsOf(71);
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures[0].command.size, 12u);
    EXPECT_EQ(measures[0].command.channel, 5u);
    EXPECT_EQ(GetU32(measures[0].command.bytes, 8), 4321u);
    // It travels in the block of the next present, ahead of the present command.
    const peers::Block& block = run.blocks[measures[0].block];
    auto present = std::find_if(block.commands.begin(), block.commands.end(),
                                [](const peers::Command& command) { return command.fid == 36; });
    ASSERT_NE(present, block.commands.end());
    EXPECT_LT(measures[0].command.offset, present->offset);
}

// The first device export opens the texture-compression storage only when it is switched on and has room.
TEST(D3D11Device, TheTextureCompressionStorageOpensOnlyWhenAsked)
{
    struct Case {
        std::map<std::string, std::string> properties;
        std::string open;
    } cases[] = {
        {{}, "0"},
        {{{"Cloud.D3D11.TextureCompression.Enabled", "true"}}, "1"},
        {{{"Cloud.D3D11.TextureCompression.Enabled", "true"}, {"Cloud.D3D11.TextureCompression.BufferSizeMB", "0"}},
         "0"},
    };
    for (const Case& c : cases) {
        GameRun run = RunGame(L"storage", 1, c.properties);
        ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
        EXPECT_EQ(run.answers["storage"], c.open) << run.result.debugOutput;
    }
}

// The calls that the library does not offer make a report (which ends a game that no debugger continues); continued,
// each gives a clean failure or a neutral answer and leaves no output pointing anywhere. Each report's line also
// reaches the debug log file.
TEST(D3D11Device, CallsThatAreNotOfferedReportAndFailCleanly)
{
    std::filesystem::path logFile = tests::ScratchDir() / "debug.txt";
    GameRun run = RunGame(L"reports", 1, {{"Cloud.Logging.LogToFile", "\"" + logFile.generic_string() + "\""}});
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    std::map<std::string, std::string> expected = {
        {"predicate", "80004001 null=1"},
        {"counter", "80004001 null=1"},
        {"shared", "80004001 null=1"},
        {"device flags", "0 exception mode: 00000000 0"},
        {"device other interface", "80004002 null=1"},
        {"staging without access", "00000000 made=1"},
        {"buffer", "priority=0 other=80004002 null=1"},
        {"texture priority", "1"},
        {"33 elements", "00000000"},
        {"depth view of a buffer", "00000000"},
        {"descriptions", "blend kept=1, query kept=1 size=0"},
        {"class instances", "80004001 null=1, 80004001 null=1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(run.answers[key], value) << key;
    // One each: predicate, counter, shared resource, creation flags, both exception modes, the device's interface, the
    // staging buffer, both priorities, its other interface, the texture's priority, the layout, the depth view, both
    // descriptions, the query's size and both class instances.
    EXPECT_EQ(run.result.reports, 19) << run.result.debugOutput;
    EXPECT_EQ(tests::CountOccurrences(tests::ReadText(logFile), "] Terminate"), 19u);
}

// Calls that ordinary programs make: none of them reports. Every object answers the device that made it (read-back
// helpers ask the texture they are given), an interface is handed out only where the object has it, and a new
// device and its context each count their own references while keeping each other alive.
TEST(D3D11Device, LegalCallsAreAnsweredWithoutAReport)
{
    GameRun run = RunGame(L"legal-calls", 1);
    ASSERT_EQ(run.result.exitCode, 0u) << run.result.debugOutput;
    EXPECT_EQ(run.result.reports, 0) << run.result.debugOutput;
    std::map<std::string, std::string> expected = {
        {"devices", "buffer=1 texture=1 view=1 back buffer=1 sampler=1 shader=1 query=1 linkage=1 deferred=1 list=1 "
                    "twice=1"},
        {"back buffer as IDXGISurface1", "80004002 null=1"},
        {"back buffer as IDXGIResource", "80004002 null=1"},
        {"back buffer as ID3D11Resource", "00000000 null=0"},
        {"back buffer as IUnknown", "00000000 null=0"},
        {"factory as IDXGIFactory2", "80004002 null=1"},
        {"factory as IDXGIFactory", "00000000 null=0"},
        {"factory as ID3D11Device", "80004002 null=1"},
        {"dxgi device parent as a factory", "80004002 null=1"},
        {"counts", "device 2 1 context 2 1; device released 0, kept by context=1 0"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(run.answers[key], value) << key;
    // Each class's first answer is logged once as a warning.
    EXPECT_EQ(tests::CountOccurrences(run.result.debugOutput, "ID3D11Buffer::GetDevice answers"), 1u)
        << run.result.debugOutput;
    EXPECT_EQ(tests::CountOccurrences(run.result.debugOutput, "ID3D11CommandList::GetDevice answers"), 1u);
    EXPECT_NE(run.result.debugOutput.find("(WARN)"), std::string::npos);
}

}  // namespace
