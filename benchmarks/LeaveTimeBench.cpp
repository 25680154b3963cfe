// leave-time: from the cause of leaving (the file "leave" that the game watches) to the end of the process, for a
// local-mode game on Quorvel whose player is connected on both ports and whose file redirection writes "ok" at the
// end, against the same game on the system's Direct3D 11 alone. Both return from main with their objects held and
// take turns in one recorded run, so that both see the same machine.

#include "Peers/ScriptedPlayer.h"
#include "Peers/VideoPlayer.h"
#include "Support/LiveChild.h"
#include "Support/Scratch.h"

#include "RecordedTimes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int Rounds = 7;
constexpr uint16_t VideoPort = 61770, GamePort = 61771;
const std::string Token(64, 't');

std::string Properties(const fs::path& dir)
{
    return R"({"Cloud":{"Mode":"local","Local":{"VideoPort":)" + std::to_string(VideoPort) +
           R"(},"Network":{"GamePort":)" + std::to_string(GamePort) + R"(},"Session":{"Token":")" + Token +
           R"(","TokenTimeoutSec":0,"UserId":"player1","GameId":"g7"},"Ostwin":{"AppDataPath":")" +
           (dir / "AppData").generic_string() +
           R"(/"},"FileHook":{"CloudFilteredPaths":["C:/Saves/**"]},"Performance":{"MaxFPS":60}}})";
}

// Waits for a condition for up to 30 s, looking every 10 ms.
template <typename Condition>
bool Eventually(Condition condition)
{
    for (auto deadline = Clock::now() + 30s; Clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        if (condition()) return true;
    }
    return false;
}

// One round: the seconds from the cause to the process's end, or nothing when the round went wrong.
std::optional<double> Leave(bool onQuorvel, const fs::path& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir / "AppData" / "UserFiles" / "player1" / "g7" / "Cloud");
    tests::ChildOptions options;
    options.program = tests::BinDir() / "LeavingGame.exe";
    options.arguments = {L"return", onQuorvel ? (tests::BinDir() / "Quorvel.dll").wstring() : L"system"};
    options.workingDirectory = dir;
    options.debug = false;
    options.timeout = 90s;
    if (onQuorvel) options.properties = Properties(dir);
    tests::LiveChild game(options);
    peers::VideoPlayer video;
    peers::ScriptedPlayer input;
    bool playing = Eventually([&] { return game.Ended() || fs::exists(dir / "presenting"); }) && !game.Ended();
    if (playing && onQuorvel) {
        playing = Eventually([&] { return video.Connect(VideoPort); }) && video.SendToken(Token) &&
                  video.ReceiveType(peers::VideoFrame, 30s) && Eventually([&] { return input.Connect(GamePort); }) &&
                  input.SendToken(Token);
    }
    const Clock::time_point cause = Clock::now();
    tests::WriteText(dir / "leave", "now");
    const tests::ChildResult& result = game.Wait();
    if (!playing || result.timedOut || result.exitCode != 0) return std::nullopt;
    if (onQuorvel && tests::ReadText(dir / "AppData" / "UserFiles" / "player1" / "g7" / "ok") != "ok") return {};
    return std::chrono::duration<double>(game.EndedAt() - cause).count();
}

const std::vector<double>& Recorded(bool onQuorvel)
{
    static const std::pair<std::vector<double>, std::vector<double>> times = [] {
        std::pair<std::vector<double>, std::vector<double>> out;
        const fs::path scratch = tests::BinDir() / "scratch" / "leave-time";
        for (int round = 0; round < Rounds; ++round) {
            if (auto took = Leave(true, scratch / "ours")) out.first.push_back(*took);
            if (auto took = Leave(false, scratch / "bare")) out.second.push_back(*took);
        }
        return out;
    }();
    return onQuorvel ? times.first : times.second;
}

void Replay(benchmark::State& state, bool onQuorvel)
{
    std::vector<double> sorted = bench::ReportMedian(state, Recorded(onQuorvel), "no round ended cleanly");
    if (!sorted.empty()) state.counters["max_ms"] = sorted.back() * 1000.0;
}

void LeaveTimeOurs(benchmark::State& state)
{
    Replay(state, true);
}

void LeaveTimeReference(benchmark::State& state)
{
    Replay(state, false);
}

BENCHMARK(LeaveTimeOurs)->Name("leave-time/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LeaveTimeReference)->Name("leave-time/reference")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
