// A whole cloud-mode session of the Direct3D 11 sample game on the built library, against the scripted renderer: the
// command stream reaches the renderer and is recorded, while the game port stays alive beside it (the player's token,
// the game's audio, the player's pad); the player's leaving ends the game, and the recording then walks whole and
// holds what the renderer received.

#include "Peers/ScriptedRenderer.h"
#include "Peers/Sound.h"
#include "Peers/StreamWire.h"
#include "Support/Scratch.h"
#include "System/SampleSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tests::system::LightChime;

constexpr uint16_t PadA = 0x1000;

TEST(CloudModeSession, StreamsToTheRendererAndRecordsWithTheGamePortAlive)
{
    const fs::path scratch = tests::ScratchDir();
    peers::ScriptedRenderer renderer;
    renderer.SetPromptPings(true);
    tests::system::SessionSettings settings;
    settings.userId = "player1";
    settings.token = std::string(60, 'C') + "0042";
    settings.gamePort = 61810;
    settings.folder = scratch;
    settings.playerFolder = scratch;
    settings.rendererPort = renderer.Port();
    settings.recording = scratch / "stream.rec";
    tests::system::SampleSession session(settings);

    ASSERT_TRUE(renderer.Accept(30s)) << "the game never connected to the renderer";
    ASSERT_TRUE(renderer.SendHandshake());
    ASSERT_TRUE(session.JoinGamePort()) << "no audio for the token on the game port";
    // The player's pad lights the crate, which rings a chime: the game port carries input in and sound out.
    ASSERT_TRUE(session.Pad(PadA));
    double chime = 0.0;
    for (auto deadline = Clock::now() + 30s; chime <= 0.05 && Clock::now() < deadline;) {
        std::this_thread::sleep_for(250ms);
        peers::DecodedSound sound = peers::DecodeOggVorbis(session.Audio());
        if (sound.opened) chime = peers::ToneLevel(sound.channel[0], sound.rate, LightChime);
    }
    EXPECT_GT(chime, 0.05) << "the pad's chime did not come back";
    const auto frameEnds = [&] {
        size_t count = 0;
        for (const peers::Frame& frame : renderer.Messages()) count += frame.kind == peers::KindFrameEnd;
        return count;
    };
    EXPECT_TRUE(peers::WaitUntil([&] { return frameEnds() >= 30; }, 20s)) << frameEnds() << " frames";

    session.LeaveGamePort();
    const tests::ChildResult& result = session.Game().Wait();
    EXPECT_FALSE(result.timedOut) << result.debugOutput;
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << result.debugOutput;
    EXPECT_EQ(result.debugOutput.find("Exception 0x"), std::string::npos) << result.debugOutput;
    EXPECT_EQ(tests::ReadText(session.Tree() / "ok"), "ok");
    EXPECT_FALSE(session.HasDump());
    ASSERT_TRUE(renderer.WaitForClose(10s));

    // Every record is a session message whose block walks to its last command, and the records are, in order, the
    // messages the renderer received (bar the time after compression, which a record carries before it is stamped).
    const peers::Recording recording = peers::ParseRecording(peers::ReadFileBytes(settings.recording.string()));
    ASSERT_TRUE(recording.valid) << "the recording does not walk to its end";
    const std::vector<peers::Frame> received = renderer.Messages();
    ASSERT_GE(recording.entries.size(), 30u);
    ASSERT_GE(recording.entries.size(), received.size());
    size_t recordedFrameEnds = 0;
    for (size_t i = 0; i < recording.entries.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const peers::RecordingEntry& entry = recording.entries[i];
        const peers::SessionMessage message = peers::DecodeSessionMessage(entry.message);
        ASSERT_TRUE(message.valid);
        ASSERT_TRUE(peers::ParseBlock(message.body).valid);
        recordedFrameEnds += entry.frameEnd;
        if (i >= received.size()) continue;  // sent as the game ended, after the renderer's last read
        EXPECT_EQ(entry.frameEnd, received[i].kind == peers::KindFrameEnd);
        peers::Bytes sent = received[i].payload;
        ASSERT_EQ(sent.size(), entry.message.size());
        std::memset(sent.data() + 16, 0, 8);
        peers::Bytes recorded = entry.message;
        std::memset(recorded.data() + 16, 0, 8);
        EXPECT_TRUE(sent == recorded);
    }
    EXPECT_GE(recordedFrameEnds, 30u);
}

}  // namespace
