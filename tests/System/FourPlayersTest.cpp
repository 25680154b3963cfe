// Four players at once on one machine, each with a Direct3D 9 sample game of their own (token, ports, tree) and one
// shared folder, as games on a server share theirs with its shader cache. Nobody gets another's picture, input,
// sound or saves, and a game that is killed in the middle disturbs neither the others nor the shader cache, which a
// game started afterwards still uses.

#include "Peers/FramePeer.h"
#include "Peers/Pictures.h"
#include "Peers/Sound.h"
#include "Support/Scratch.h"
#include "System/SampleSession.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tests::system::LightChime;
using tests::system::SampleGame;
using tests::system::SampleSession;

constexpr int Players = 4;

std::unique_ptr<SampleSession> StartPlayer(const fs::path& shared, int player)
{
    tests::system::SessionSettings settings;
    settings.game = SampleGame::D3D9Game;
    settings.userId = "player" + std::to_string(player);
    settings.token = std::string(63, 'P') + char('0' + player);
    settings.videoPort = uint16_t(61820 + 2 * player);
    settings.gamePort = uint16_t(61821 + 2 * player);
    settings.folder = shared;
    settings.playerFolder = shared / settings.userId;
    return std::make_unique<SampleSession>(settings);
}

// Whether the next frame is mostly red (the player holds Space); kept as a file in the player's folder.
std::optional<bool> Red(SampleSession& session, const std::string& name)
{
    auto frame = session.NextFrame();
    peers::Picture picture;
    if (!frame || !peers::DecodeJpeg(*frame, picture)) return std::nullopt;
    std::ofstream(session.Settings().playerFolder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame->data()), std::streamsize(frame->size()));
    return picture.Share(peers::IsRed) > 0.5;
}

// Each player's red pictures, as seen now.
std::array<std::optional<bool>, Players> Reds(std::array<std::unique_ptr<SampleSession>, Players>& players,
                                              const std::string& name)
{
    std::array<std::optional<bool>, Players> reds;
    for (int i = 0; i < Players; ++i)
        if (players[i]) reds[i] = Red(*players[i], name);
    return reds;
}

// The shader cache's rows, or -1 when the file does not open or fails its integrity check.
int CacheRows(const fs::path& file, bool dropOne = false)
{
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return -1;
    }
    auto single = [&](const char* query) {
        sqlite3_stmt* statement = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(database, query, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(statement);
        return value;
    };
    int rows = -1;
    if (single("PRAGMA integrity_check") == "ok") {
        rows = std::stoi(single("SELECT COUNT(*) FROM Shader_Bytecode_IO"));
        if (dropOne) {
            sqlite3_exec(database,
                         "DELETE FROM Shader_Bytecode_IO WHERE Key = (SELECT MAX(Key) FROM Shader_Bytecode_IO)",
                         nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(database);
    return rows;
}

// The level of the light's chime in each tenth of a second of the sound.
std::vector<double> ChimeLevels(const peers::DecodedSound& sound)
{
    const std::vector<float>& samples = sound.channel[0];
    const size_t tenth = size_t(sound.rate) / 10;
    std::vector<double> levels;
    for (size_t at = 0; tenth > 0 && at + tenth <= samples.size(); at += tenth) {
        levels.push_back(
            peers::ToneLevel({samples.begin() + long(at), samples.begin() + long(at + tenth)}, sound.rate, LightChime));
    }
    return levels;
}

// How often the chime starts: it is heard after three quiet tenths. Under load the stream has gaps that make a chime
// fainter and longer, but not quiet for so long in the middle.
int Chimes(const std::vector<double>& levels)
{
    int starts = 0, quiet = 0;
    bool armed = true;
    for (double level : levels) {
        if (level > 0.04 && armed) {
            ++starts;
            armed = false;
        }
        quiet = level < 0.02 ? quiet + 1 : 0;
        if (quiet >= 3) armed = true;
    }
    return starts;
}

// The player's chime has come and gone: one began and the last three tenths are quiet.
bool ChimeHeard(SampleSession& session)
{
    const peers::DecodedSound sound = peers::DecodeOggVorbis(session.Audio());
    const std::vector<double> levels = sound.opened ? ChimeLevels(sound) : std::vector<double>{};
    return Chimes(levels) >= 1 && levels.size() >= 3 &&
           std::all_of(levels.end() - 3, levels.end(), [](double level) { return level < 0.02; });
}

TEST(FourPlayers, NobodyGetsAnothersPictureInputSoundOrSavesAndAKilledOneDisturbsNobody)
{
    const fs::path shared = tests::ScratchDir();
    std::array<std::unique_ptr<SampleSession>, Players> players;
    for (int i = 0; i < Players; ++i) players[i] = StartPlayer(shared, i);
    for (int i = 0; i < Players; ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        ASSERT_TRUE(players[i]->JoinVideo());
        ASSERT_TRUE(players[i]->JoinGamePort());
    }

    // Another player's token on a game's video port gets no picture.
    peers::VideoPlayer stranger;
    ASSERT_TRUE(stranger.Connect(players[0]->Settings().videoPort));
    ASSERT_TRUE(stranger.SendToken(players[1]->Settings().token));
    std::vector<uint32_t> before;
    EXPECT_TRUE(stranger.WaitForClose(10s, &before)) << "a wrong token kept its connection";
    EXPECT_EQ(std::count(before.begin(), before.end(), peers::VideoFrame), 0);

    // In turn, each player holds Space: only that player's picture turns red. Then each steps the square right as
    // many times as its number and saves.
    for (int turn = 0; turn < Players; ++turn) {
        SCOPED_TRACE("turn of player " + std::to_string(turn));
        ASSERT_TRUE(players[turn]->Key(VK_SPACE, true));
        std::array<std::optional<bool>, Players> reds;
        for (auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
            reds = Reds(players, "turn" + std::to_string(turn) + ".jpg");
            if (reds[turn].value_or(false)) break;
        }
        for (int i = 0; i < Players; ++i) {
            ASSERT_TRUE(reds[i].has_value()) << "player " << i << " got no frame";
            EXPECT_EQ(reds[i], i == turn) << "player " << i;
        }
        ASSERT_TRUE(players[turn]->Key(VK_SPACE, false));
        EXPECT_TRUE(peers::WaitUntil([&] { return !Red(*players[turn], "after.jpg").value_or(true); }, 10s));
        // The next turn's chime comes only after this one has faded, so that each stands apart in any sound.
        EXPECT_TRUE(peers::WaitUntil([&] { return ChimeHeard(*players[turn]); }, 10s));
        for (int step = 0; step < turn; ++step) ASSERT_TRUE(players[turn]->Tap(VK_RIGHT));
        ASSERT_TRUE(players[turn]->Tap(VK_F5));
    }
    for (int i = 0; i < Players; ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        const tests::system::SaveLocation save = players[i]->Save();
        ASSERT_FALSE(save.inTree.empty());
        char expected[32];
        std::snprintf(expected, sizeof(expected), "square %.2f\n", 0.25 * i);
        EXPECT_TRUE(peers::WaitUntil([&] { return tests::ReadText(save.inTree) == expected; }, 10s))
            << save.inTree << ": " << tests::ReadText(save.inTree);
        EXPECT_FALSE(fs::exists(save.asWritten)) << save.asWritten;
    }
    // Each one's chime is in its own sound alone: every player rang it once, on its turn, so each sound holds it once.
    for (int i = 0; i < Players; ++i) {
        const peers::DecodedSound sound = peers::DecodeOggVorbis(players[i]->Audio());
        ASSERT_TRUE(sound.opened) << "player " << i;
        const std::vector<double> levels = ChimeLevels(sound);
        std::string shown;
        for (double level : levels) shown += std::to_string(int(level * 100)) + " ";
        EXPECT_EQ(Chimes(levels), 1) << "player " << i << ", the chime's level a tenth of a second (%): " << shown;
    }

    // The last game is killed in the middle of its session; the others go on streaming and steering.
    const int rows = CacheRows(shared / "shader_cache.sqlite");
    EXPECT_GT(rows, 0) << "the games' shaders are not in the cache";
    ASSERT_TRUE(players[Players - 1]->Kill());
    EXPECT_TRUE(players[Players - 1]->Game().Wait().exitCode == 0xDEAD);
    ASSERT_TRUE(players[0]->Key(VK_SPACE, true));
    for (int i = 0; i < Players - 1; ++i) {
        SCOPED_TRACE("player " + std::to_string(i) + " after the kill");
        const size_t frames = players[i]->FramesReceived();
        ASSERT_TRUE(peers::WaitUntil([&] { return players[i]->FramesReceived() >= frames + 30; }, 10s));
    }
    EXPECT_TRUE(peers::WaitUntil([&] { return Red(*players[0], "after-kill.jpg").value_or(false); }, 10s));
    for (int i = 0; i < Players - 1; ++i) {
        players[i]->LeaveGamePort();
        const tests::ChildResult& result = players[i]->Game().Wait();
        EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << "player " << i << "\n" << result.debugOutput;
        EXPECT_EQ(tests::ReadText(players[i]->Tree() / "ok"), "ok") << "player " << i;
    }
    EXPECT_FALSE(fs::exists(players[Players - 1]->Tree() / "ok")) << "a killed game does not detach";

    // The cache is whole; a game started afterwards takes its shaders from it and puts back the one taken out.
    ASSERT_EQ(CacheRows(shared / "shader_cache.sqlite", true), rows);
    ASSERT_EQ(CacheRows(shared / "shader_cache.sqlite"), rows - 1);
    std::unique_ptr<SampleSession> late = StartPlayer(shared, Players);
    ASSERT_TRUE(late->JoinVideo());
    ASSERT_TRUE(late->JoinGamePort());
    EXPECT_EQ(Red(*late, "late.jpg"), false);
    late->LeaveGamePort();
    EXPECT_EQ(late->Game().Wait().exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(CacheRows(shared / "shader_cache.sqlite"), rows);
}

}  // namespace
