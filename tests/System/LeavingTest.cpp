// A local-mode game, of Direct3D 11 and of Direct3D 9, streams to a player on loopback and is made to leave, in each
// way that a session can end, several times over: each time it must end by itself with its own exit code, with no
// access violation, no report beyond the one that ends it, no dump, and the "ok" marker in the player's tree. How fast
// it leaves is the benchmark leave-time.

#include "Peers/LauncherPeer.h"
#include "Peers/ScriptedPlayer.h"
#include "Peers/VideoPlayer.h"
#include "Support/LiveChild.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr DWORD ReportExitCode = 0xFFFFFFFF;
constexpr int Rounds = 3;
const std::string Token(64, 't');

// What makes the game leave: the file that the game itself watches, the launcher's command, or the player going.
enum class Cause { LeaveFile, Terminate, DroppedPlayer };

struct Way {
    const char* name;
    const wchar_t* argument;
    Cause cause;
    DWORD exitCode;
    // Ports of its own, so that the ways can run beside each other.
    uint16_t videoPort, gamePort;
    bool d3d9 = false;
};

const Way Ways[] = {
    {"ReturnFromMain", L"return", Cause::LeaveFile, 0, 61750, 61760},
    {"ExitProcessFromAnotherThread", L"exit-thread", Cause::LeaveFile, 0, 61751, 61761},
    {"FreeLibrary", L"free", Cause::LeaveFile, 0, 61752, 61762},
    {"TheLaunchersTerminate", L"stay", Cause::Terminate, ReportExitCode, 61753, 61763},
    {"ADroppedPlayer", L"stay", Cause::DroppedPlayer, ReportExitCode, 61754, 61764},
    {"ReturnFromMainWhileThreadsWorkInTheSystem", L"return-busy", Cause::LeaveFile, 0, 61774, 61776},
    {"D3D9ReturnFromMain", L"return", Cause::LeaveFile, 0, 61755, 61765, true},
    {"D3D9ExitProcessFromAnotherThread", L"exit-thread", Cause::LeaveFile, 0, 61756, 61766, true},
    {"D3D9FreeLibrary", L"free", Cause::LeaveFile, 0, 61757, 61767, true},
    {"D3D9TheLaunchersTerminate", L"stay", Cause::Terminate, ReportExitCode, 61758, 61768, true},
    {"D3D9ADroppedPlayer", L"stay", Cause::DroppedPlayer, ReportExitCode, 61759, 61769, true},
    {"D3D9ReturnFromMainWhileThreadsWorkInTheSystem", L"return-busy", Cause::LeaveFile, 0, 61775, 61777, true},
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

// The player's tree below dir, made as whoever starts the game makes it.
fs::path PrepareRoot(const fs::path& dir)
{
    const fs::path root = dir / "AppData" / "UserFiles" / "player1" / "g7";
    fs::create_directories(root / "Temp");
    fs::create_directories(root / "Cloud");
    return root;
}

std::string Properties(const Way& way, const fs::path& dir, uint16_t launcherPort)
{
    std::string network = R"("GamePort":)" + std::to_string(way.gamePort);
    if (launcherPort) network += R"(,"LauncherIP":"127.0.0.1","LauncherPort":)" + std::to_string(launcherPort);
    return R"({"Cloud":{"Mode":"local","Local":{"VideoPort":)" + std::to_string(way.videoPort) + R"(},"Network":{)" +
           network + R"(},"Session":{"Token":")" + Token +
           R"(","TokenTimeoutSec":0,"LauncherTimeoutSec":60,"UserId":"player1","GameId":"g7"},"Ostwin":{"AppDataPath":")" +
           (dir / "AppData").generic_string() +
           R"(/"},"FileHook":{"CloudFilteredPaths":["C:/Saves/**"]},"Performance":{"MaxFPS":60}}})";
}

// Connects as the game's player on both ports and proves the token on each, waiting for a frame of the stream.
void Join(const Way& way, peers::VideoPlayer& video, peers::ScriptedPlayer& input)
{
    for (auto deadline = Clock::now() + 30s; !video.Connected() && Clock::now() < deadline;) {
        if (!video.Connect(way.videoPort)) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(video.Connected());
    ASSERT_TRUE(video.SendToken(Token));
    ASSERT_TRUE(video.ReceiveType(peers::VideoFrame, 30s)) << "no frame reached the player";
    bool connected = false;
    for (auto deadline = Clock::now() + 10s; !connected && Clock::now() < deadline;) {
        connected = input.Connect(way.gamePort);
        if (!connected) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(connected);
    ASSERT_TRUE(input.SendToken(Token));
}

class Leaving : public testing::TestWithParam<Way> {};

TEST_P(Leaving, EndsCleanlyEveryTime)
{
    const Way& way = GetParam();
    const fs::path scratch = tests::ScratchDir();
    // Only the Direct3D 9 rows put forwarders beside the game; without them the system's libraries load.
    tests::PreferNativeLibraries(L"LeavingGame.exe", L"d3d11,dxgi");
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        const fs::path dir = scratch / std::to_string(round);
        const fs::path root = PrepareRoot(dir);
        // The game runs from the folder, so that a dump would land there.
        fs::copy_file(tests::BinDir() / "LeavingGame.exe", dir / "LeavingGame.exe");
        fs::path library = tests::BinDir() / "Quorvel.dll";
        if (way.d3d9) {
            // The emulation's Direct3D 11 reaches the library through the forwarders beside the game, which load the
            // Quorvel.dll beside them.
            const fs::path forwarders = tests::BinDir().parent_path() / "examples" / "CubeGardenOnQuorvel";
            for (const char* name : {"d3d11.dll", "dxgi.dll"}) fs::copy_file(forwarders / name, dir / name);
            library = dir / "Quorvel.dll";
            fs::copy_file(tests::BinDir() / "Quorvel.dll", library);
        }

        std::unique_ptr<tests::LauncherPeer> launcher;
        if (way.cause == Cause::Terminate) launcher = std::make_unique<tests::LauncherPeer>();
        tests::ChildOptions options;
        options.program = dir / "LeavingGame.exe";
        options.arguments = {way.argument, library.wstring()};
        if (way.d3d9) options.arguments.push_back(L"d3d9");
        options.workingDirectory = dir;
        options.properties = Properties(way, dir, launcher ? launcher->Port() : 0);
        options.timeout = 60s;
        tests::LiveChild game(options);

        peers::VideoPlayer video;
        peers::ScriptedPlayer input;
        Join(way, video, input);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "the game's account:\n" << game.Wait().debugOutput;
            return;
        }
        if (launcher) {
            ASSERT_TRUE(launcher->Accept(10s));
            std::optional<std::string> report;
            do report = launcher->Receive(10s);
            while (report && report->find("sessionstarted") == std::string::npos);
            ASSERT_TRUE(report) << "the launcher heard no session start";
        }

        switch (way.cause) {
        case Cause::LeaveFile:
            tests::WriteText(dir / "leave", "now");
            break;
        case Cause::Terminate:
            ASSERT_TRUE(launcher->Send(R"({"method":"PropertyChanged","params":["Commands.Terminate",true]})"));
            break;
        case Cause::DroppedPlayer:
            input.Close();
            break;
        }
        const tests::ChildResult& result = game.Wait();

        EXPECT_FALSE(result.timedOut) << result.debugOutput;
        EXPECT_EQ(result.exitCode, way.exitCode) << result.debugOutput;
        EXPECT_EQ(result.reports, 0) << result.debugOutput;
        EXPECT_EQ(result.debugOutput.find("Exception 0x"), std::string::npos) << result.debugOutput;
        EXPECT_EQ(tests::ReadText(root / "ok"), "ok") << result.debugOutput;
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_NE(entry.path().extension(), ".mdmp") << entry.path();
        }
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(System, Leaving, testing::ValuesIn(Ways),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
