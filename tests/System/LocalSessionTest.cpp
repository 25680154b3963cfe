// Whole local-mode sessions of the two sample games on the built library, with everything on: the launcher hears the
// session start, the player proves the token on the video port and on the game port, the player's input changes the
// picture and rings a chime that comes back in the decoded audio, a save lands in the player's own tree, the
// performance log grows, and the player's leaving ends the game cleanly with the "ok" marker and no dump.

#include "Peers/LauncherPeer.h"
#include "Peers/Pictures.h"
#include "Peers/Sound.h"
#include "Support/Scratch.h"
#include "System/SampleSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tests::system::LightChime;
using tests::system::SampleGame;
using tests::system::SampleSession;

constexpr DWORD ReportExitCode = 0xFFFFFFFF;
constexpr double Elsewhere = 650.0;  // a frequency neither game rings
constexpr uint16_t PadA = 0x1000;

struct Case {
    const char* name;
    SampleGame game;
    uint16_t videoPort, gamePort;
    // The light: the first pad's A button (through the XInput library beside the game), or the Space key.
    bool byPad;
    // Where the light shows (in fractions of the picture), and the share of plainly red pixels that it adds there
    // at least: Cube Garden's centre crate, which the camera always looks at, or the Direct3D 9 game's background.
    double left, top, right, bottom;
    double redAdded;
    const char* saved;  // how the saved file begins
};

const Case Cases[] = {
    {"Direct3D11", SampleGame::CubeGarden, 61800, 61801, true, 0.42, 0.28, 0.58, 0.62, 0.12, "crate "},
    {"Direct3D9", SampleGame::D3D9Game, 61802, 61803, false, 0, 0, 1, 1, 0.5, "square "},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

void Keep(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The share of red pixels where the light shows in the next frame, which is kept as name; -1 when none came.
double RedInNextFrame(SampleSession& session, const Case& c, const fs::path& name)
{
    auto frame = session.NextFrame();
    peers::Picture picture;
    if (!frame || !peers::DecodeJpeg(*frame, picture)) return -1.0;
    Keep(name, *frame);
    return picture.Share(peers::IsRed, c.left, c.top, c.right, c.bottom);
}

// Waits until the red share of the frames holds the condition; the last share seen.
template <typename Condition>
double WaitForRed(SampleSession& session, const Case& c, const fs::path& name, Condition condition)
{
    double red = -1.0;
    for (auto deadline = Clock::now() + 30s; Clock::now() < deadline;) {
        red = RedInNextFrame(session, c, name);
        if (red >= 0.0 && condition(red)) break;
    }
    return red;
}

class LocalModeSession : public testing::TestWithParam<Case> {};

TEST_P(LocalModeSession, EverythingOnFromTheLaunchersStartToThePlayersLeaving)
{
    const Case& c = GetParam();
    const fs::path scratch = tests::ScratchDir();
    tests::LauncherPeer launcher;
    tests::system::SessionSettings settings;
    settings.game = c.game;
    settings.userId = "player1";
    settings.token = std::string(60, 'L') + "0042";
    settings.videoPort = c.videoPort;
    settings.gamePort = c.gamePort;
    settings.folder = scratch;
    settings.playerFolder = scratch;
    settings.launcherPort = launcher.Port();
    SampleSession session(settings);

    ASSERT_TRUE(launcher.Accept(30s)) << "the game never called its launcher";
    std::optional<std::string> report;
    do report = launcher.Receive(30s);
    while (report && report->find("sessionstarted") == std::string::npos);
    const std::string started = report.value_or("");
    ASSERT_FALSE(started.empty()) << "the launcher heard no session start";
    EXPECT_NE(started.find("\"player1\""), std::string::npos) << started;
    EXPECT_NE(started.find(std::to_string(c.gamePort)), std::string::npos) << started;

    ASSERT_TRUE(session.JoinVideo()) << "no frame for the token on the video port";
    ASSERT_TRUE(session.JoinGamePort()) << "no audio for the token on the game port";
    const uintmax_t logAtStart = session.PerformanceLogSize();
    EXPECT_GT(logAtStart, 0u) << "no performance log";

    // The light goes on and off again with the player's input, and the pictures show it.
    const double dark = RedInNextFrame(session, c, scratch / "dark.jpg");
    ASSERT_GE(dark, 0.0) << "a frame that does not decode";
    ASSERT_TRUE(c.byPad ? session.Pad(PadA) : session.Key(VK_SPACE, true));
    const double lit =
        WaitForRed(session, c, scratch / "lit.jpg", [&](double red) { return red >= dark + c.redAdded; });
    EXPECT_GE(lit, dark + c.redAdded) << "the light did not show; see lit.jpg";
    ASSERT_TRUE(c.byPad ? session.Pad(0) : session.Key(VK_SPACE, false));
    const double after =
        WaitForRed(session, c, scratch / "after.jpg", [&](double red) { return red < lit - c.redAdded / 2; });
    EXPECT_LT(after, lit - c.redAdded / 2) << "the light did not go out; see after.jpg";

    // F5 saves, into the player's tree and not where the game believes it writes.
    ASSERT_TRUE(session.Tap(VK_F5));
    const tests::system::SaveLocation save = session.Save();
    ASSERT_FALSE(save.inTree.empty()) << "no hashed folder for the rule";
    for (auto deadline = Clock::now() + 30s; tests::ReadText(save.inTree).empty() && Clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(tests::ReadText(save.inTree).rfind(c.saved, 0), 0u) << save.inTree;
    EXPECT_FALSE(fs::exists(save.asWritten)) << save.asWritten;

    // The chime of the light is in the decoded audio, and the performance log has had an entry since the start.
    peers::DecodedSound sound;
    double chime = 0.0;
    for (auto deadline = Clock::now() + 30s; Clock::now() < deadline; std::this_thread::sleep_for(250ms)) {
        sound = peers::DecodeOggVorbis(session.Audio());
        chime = sound.opened ? peers::ToneLevel(sound.channel[0], sound.rate, LightChime) : 0.0;
        if (chime > 0.05) break;
    }
    ASSERT_TRUE(sound.opened) << "the game port's audio is not an Ogg Vorbis stream";
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_GT(chime, 0.05);
    EXPECT_LT(peers::ToneLevel(sound.channel[0], sound.rate, Elsewhere), chime / 5);
    for (auto deadline = Clock::now() + 30s; session.PerformanceLogSize() <= logAtStart && Clock::now() < deadline;)
        std::this_thread::sleep_for(100ms);
    EXPECT_GT(session.PerformanceLogSize(), logAtStart) << "the performance log did not grow";

    // The player leaves; the game ends at once and cleanly.
    session.LeaveGamePort();
    const tests::ChildResult& result = session.Game().Wait();
    EXPECT_FALSE(result.timedOut) << result.debugOutput;
    EXPECT_EQ(result.exitCode, ReportExitCode) << result.debugOutput;
    EXPECT_EQ(result.reports, 0) << result.debugOutput;
    EXPECT_EQ(result.debugOutput.find("Exception 0x"), std::string::npos) << result.debugOutput;
    EXPECT_EQ(tests::ReadText(session.Tree() / "ok"), "ok") << result.debugOutput;
    EXPECT_FALSE(fs::exists(session.Tree() / "lock")) << "the saved file was closed";
    EXPECT_FALSE(session.HasDump());
}

INSTANTIATE_TEST_SUITE_P(System, LocalModeSession, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
