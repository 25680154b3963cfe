// Audio end to end: a stand-in game plays tones through the real Core Audio API on the null sink with capture on,
// the scripted player receives the game port's audio records, and libvorbis decodes them here.

#include "Peers/OggPages.h"
#include "Peers/ScriptedPlayer.h"
#include "Peers/Sound.h"
#include "Support/LiveChild.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using peers::Bytes;

struct Played {
    bool ready = false;
    bool recordsAreWholePages = true;
    size_t audioRecords = 0;
    std::vector<peers::OggPage> pages;
    Bytes ogg;
    tests::ChildResult result;
    bool sawDone = false;
    bool endedAfterClose = false;  // the process ended after the player closed, not before
};

// Runs the tone game with capture on; with closeEarly the player closes after its first audio record.
Played Play(const std::filesystem::path& folder, int delayMs, int playMs, bool closeEarly)
{
    static std::atomic<int> runs{0};
    std::wstring eventName = L"QuorvelToneGo" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++runs);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());

    tests::ChildOptions options;
    options.program = tests::BinDir() / "ToneGame.exe";
    options.workingDirectory = folder;
    options.properties = R"({"Cloud":{"Audio":{"Enable":true}}})";
    options.arguments = {(tests::BinDir() / L"GamePortProbe.dll").wstring(), eventName, std::to_wstring(delayMs),
                         std::to_wstring(playMs)};
    // A game that should end at the player's close is given far less than its playing time, so that one that does
    // not end fails with its output instead of running into the test's own time limit.
    options.timeout = std::chrono::milliseconds(closeEarly ? delayMs + 20000 : delayMs + playMs + 30000);
    tests::LiveChild child(options);

    Played played;
    peers::ScriptedPlayer player;
    auto listening = child.WaitForOutput(std::regex(R"(Game port listening on port (\d+))"));
    played.ready = listening && player.Connect(uint16_t(std::stoi((*listening)[1])));
    SetEvent(go);
    std::chrono::steady_clock::time_point closedAt;
    while (played.ready) {
        auto record = player.ReceiveRecord(std::chrono::milliseconds(delayMs + 20000));
        if (!record) break;
        if (record->type != peers::AudioRecord) continue;
        ++played.audioRecords;
        played.recordsAreWholePages =
            peers::SplitOggPages(record->body.data(), record->body.size(), played.pages) && played.recordsAreWholePages;
        played.ogg.insert(played.ogg.end(), record->body.begin(), record->body.end());
        if (closeEarly) {
            // Stamped first: the game may end before Close returns to this thread.
            closedAt = std::chrono::steady_clock::now();
            player.Close();
            break;
        }
    }
    std::optional<std::vector<std::string>> done;
    if (!closeEarly) done = child.WaitForOutput(std::regex("tone game: done"), 30s);
    played.result = child.Wait();
    played.sawDone = done.has_value();
    played.endedAfterClose = closeEarly && played.audioRecords && child.EndedAt() >= closedAt;
    CloseHandle(go);
    return played;
}

// The tone's frequency: the median period between rising zero crossings (interpolated) over the stretches where the
// signal is loud; 0 when there is no such stretch.
double ToneFrequency(const std::vector<float>& samples, long rate)
{
    std::vector<double> periods;
    double lastCrossing = -1.0;
    for (size_t i = 1; i < samples.size(); ++i) {
        bool loud = std::fabs(samples[i]) > 0.05f || std::fabs(samples[i - 1]) > 0.05f;
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            double crossing = double(i - 1) + double(-samples[i - 1]) / double(samples[i] - samples[i - 1]);
            if (lastCrossing >= 0.0) periods.push_back(crossing - lastCrossing);
            lastCrossing = crossing;
        }
        if (!loud) lastCrossing = -1.0;
    }
    if (periods.size() < 100) return 0.0;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return double(rate) / periods[periods.size() / 2];
}

double Loudness(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples) sum += double(sample) * sample;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

void ExpectTones(const Played& played)
{
    ASSERT_TRUE(played.ready);
    ASSERT_GT(played.audioRecords, 0u);
    EXPECT_TRUE(played.recordsAreWholePages);
    ASSERT_FALSE(played.pages.empty());
    const peers::OggPage& first = played.pages.front();
    EXPECT_EQ(first.serial, 1u);
    EXPECT_TRUE(first.headerType & 0x02);
    ASSERT_GE(first.body.size(), 7u);
    EXPECT_EQ(std::string(first.body.begin() + 1, first.body.begin() + 7), "vorbis");
    EXPECT_EQ(first.body[0], 1);
    for (const peers::OggPage& page : played.pages) ASSERT_EQ(page.serial, 1u);

    peers::DecodedSound decoded = peers::DecodeOggVorbis(played.ogg);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_NE(std::find(decoded.comments.begin(), decoded.comments.end(), "ENCODER=Tevra vorbis encoder"),
              decoded.comments.end());
    EXPECT_NEAR(ToneFrequency(decoded.channel[0], decoded.rate), 1000.0, 10.0);
    EXPECT_NEAR(ToneFrequency(decoded.channel[1], decoded.rate), 2000.0, 20.0);
    EXPECT_GT(Loudness(decoded.channel[0]), 0.05);
    EXPECT_GT(Loudness(decoded.channel[1]), 0.05);
}

TEST(AudioStream, TwoRenderClientsArriveEachOnItsOwnSide)
{
    Played played = Play(tests::ScratchDir(), 0, 3000, false);
    ExpectTones(played);
    EXPECT_EQ(played.result.exitCode, 0u) << played.result.debugOutput;
    EXPECT_TRUE(played.sawDone);
    EXPECT_FALSE(played.result.timedOut);
}

// The first sound long after stage 2: the backlog of silence reaches the encoder in pieces, not in one block that
// would overflow the mixer thread's 1 MiB stack.
TEST(AudioStream, ALateFirstSoundOnASmallStackStillStreams)
{
    Played played = Play(tests::ScratchDir(), 15000, 2000, false);
    ExpectTones(played);
    EXPECT_EQ(played.result.exitCode, 0u) << played.result.debugOutput;
}

TEST(AudioStream, ClosingThePlayerDuringPlaybackEndsTheGame)
{
    std::filesystem::path folder = tests::ScratchDir();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::filesystem::create_directories(folder / std::to_string(run));
        Played played = Play(folder / std::to_string(run), 0, 20000, true);
        ASSERT_GT(played.audioRecords, 0u);
        EXPECT_EQ(played.result.exitCode, 0xFFFFFFFFu) << played.result.debugOutput;
        EXPECT_NE(played.result.debugOutput.find("Terminate : Connection to client closed"), std::string::npos);
        EXPECT_TRUE(played.endedAfterClose);
        EXPECT_FALSE(played.result.timedOut);
    }
}

}  // namespace
