// The launcher client in a real process (the start-up objects in a probe DLL, under the test host) against a scripted
// launcher on loopback: the session report and the pings, property changes in pieces and in bulk, the keep-alive,
// the launcher's commands, and launchers that misbehave or go away.

#include "Peers/LauncherPeer.h"
#include "Support/ChildProcess.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tests::LauncherPeer;

constexpr DWORD ReportExitCode = 0xFFFFFFFF;

struct ChildSettings {
    uint16_t launcherPort = 0;
    int timeoutSeconds = 2;
    // Else the game port is given the launcher's port, which the scripted launcher holds, so that it cannot open.
    bool gamePortOpen = true;
    // How long the stand-in game lives unless something ends it.
    int lifeMs = 6000;
};

tests::ChildOptions LauncherChild(const ChildSettings& settings)
{
    std::filesystem::path dir = tests::ScratchDir();
    std::string network = R"("LauncherIP":"127.0.0.1","LauncherPort":)" + std::to_string(settings.launcherPort);
    if (!settings.gamePortOpen) network += R"(,"GamePort":)" + std::to_string(settings.launcherPort);
    tests::ChildOptions options;
    options.workingDirectory = dir;
    options.properties = R"({"Cloud":{"Network":{)" + network + R"(},"Session":{"UserId":"abc","LauncherTimeoutSec":)" +
                         std::to_string(settings.timeoutSeconds) + R"(},"Ostwin":{"AppDataPath":")" +
                         dir.generic_string() + R"("}}})";
    options.arguments = {L"load",  (tests::BinDir() / L"StartupProbe.dll").wstring(),
                         L"call",  L"ProbeLauncherSession",
                         L"sleep", std::to_wstring(settings.lifeMs)};
    return options;
}

// Runs the child while script plays the launcher on a thread of its own; the script sees when the child has ended.
using Script = std::function<void(LauncherPeer&, const std::atomic<bool>& childDone)>;

tests::ChildResult RunWithLauncher(LauncherPeer& peer, const tests::ChildOptions& options, const Script& script)
{
    std::atomic<bool> childDone{false};
    std::thread launcher([&] { script(peer, childDone); });
    struct Joiner {
        std::thread& thread;
        std::atomic<bool>& done;
        ~Joiner()
        {
            done = true;
            thread.join();
        }
    } joiner{launcher, childDone};
    return tests::RunChild(options);
}

void WaitForChild(const std::atomic<bool>& childDone)
{
    auto deadline = Clock::now() + 60s;
    while (!childDone && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
}

std::optional<int> PingId(const std::string& text)
{
    std::smatch match;
    if (!std::regex_match(text, match, std::regex(R"(\{"id":(\d+),"method":"ping"\})"))) return std::nullopt;
    return std::stoi(match[1]);
}

// The report that the game should have sent: the port that its game-port server says it opened, or false and 0.
std::string ExpectedSessionStarted(int id, bool open, const std::string& debugOutput)
{
    std::string port = "0";
    if (open) {
        std::smatch match;
        if (!std::regex_search(debugOutput, match, std::regex(R"(Game port listening on port (\d+))"))) {
            return "<the game port did not open>";
        }
        port = match[1];
    }
    return R"({"id":)" + std::to_string(id) + R"(,"method":"sessionstarted","params":["abc",)" +
           (open ? "true," : "false,") + port + "]}";
}

std::string PropertyChanged(const std::string& key, const std::string& valueJson)
{
    return R"({"method":"PropertyChanged","params":[")" + key + R"(",)" + valueJson + "]}";
}

// The session report is the game's first request; pings that a second's tick sent ahead of it are answered.
struct SessionStart {
    std::string text;
    int id = 0;
};

std::optional<SessionStart> ReceiveSessionStarted(LauncherPeer& peer, bool answerPings)
{
    for (int pings = 0; pings < 3; ++pings) {
        std::optional<std::string> message = peer.Receive(10s);
        if (!message) return std::nullopt;
        std::optional<int> ping = PingId(*message);
        if (!ping) return SessionStart{*message, pings + 1};
        if (answerPings) peer.Send(R"({"id":)" + std::to_string(*ping) + R"(,"result":{}})");
    }
    return std::nullopt;
}

// The lines that the probe's observer printed, "key=value" with the value as the store holds it.
std::vector<std::string> Observed(const std::string& debugOutput)
{
    std::vector<std::string> lines;
    std::istringstream in(debugOutput);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("observed ")) lines.push_back(line.substr(9));
    }
    return lines;
}

bool Contains(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

// One run through everything a well-behaved launcher does: the report, answered pings past the time-out, a failed
// ping, a change that arrives byte by byte, a batch of changes that must mostly be ignored, and Terminate.
TEST(LauncherClient, ReportsPingsAppliesChangesAndTerminates)
{
    LauncherPeer peer;
    struct {
        std::optional<SessionStart> start;
        std::vector<std::pair<int, Clock::time_point>> pings;  // id and arrival, while nothing else was going on
        int failedPing = 0;
        bool endedAfterTerminate = false;
    } seen;
    Script script = [&](LauncherPeer& launcher, const std::atomic<bool>&) {
        if (!launcher.Accept(10s)) return;
        seen.start = ReceiveSessionStarted(launcher, true);
        if (!seen.start) return;
        // A boolean id counts as 1.
        launcher.Send(seen.start->id == 1 ? R"({"id":true,"result":null})"
                                          : R"({"id":)" + std::to_string(seen.start->id) + "}");
        // Four answered pings outlast the 3 s time-out; the second answer is an error, which counts as no answer.
        while (seen.pings.size() < 4) {
            std::optional<std::string> message = launcher.Receive(30s);
            std::optional<int> ping = message ? PingId(*message) : std::nullopt;
            if (!ping) return;
            seen.pings.emplace_back(*ping, Clock::now());
            if (seen.pings.size() == 2) {
                seen.failedPing = *ping;
                launcher.Send(R"({"error":{"message":"busy"},"id":)" + std::to_string(*ping) + "}");
            } else {
                launcher.Send(R"({"id":)" + std::to_string(*ping) + R"(,"result":{}})");
            }
        }
        launcher.SendByteByByte(LauncherPeer::Frame(PropertyChanged("Cloud.Session.UserId", R"("xyz")")));
        // Several messages in one send; only the last one changes a property.
        launcher.SendRaw(LauncherPeer::Frame(PropertyChanged("Cloud." + std::string(300, 'k'), "1")) +
                         LauncherPeer::Frame(PropertyChanged("Cloud.Test.Array", "[1]")) +
                         LauncherPeer::Frame(PropertyChanged("Commands.", "true")) +
                         LauncherPeer::Frame(PropertyChanged("Commands.Reboot", "true")) + LauncherPeer::Frame("") +
                         LauncherPeer::Frame("{oops") +
                         LauncherPeer::Frame(R"({"method":"PropertyRemoved","params":["Cloud.Test.Number",1]})") +
                         LauncherPeer::Frame(R"({"id":-1,"method":"PropertyChanged","params":[7,8]})") +
                         LauncherPeer::Frame(PropertyChanged("Cloud.Test.Number", "7")));
        launcher.Send(PropertyChanged("Commands.Terminate", "true"));
        seen.endedAfterTerminate = launcher.CountUntilEnd(10s).has_value();
    };
    ChildSettings settings;
    settings.launcherPort = peer.Port();
    settings.timeoutSeconds = 3;
    settings.lifeMs = 30000;
    tests::ChildResult result = RunWithLauncher(peer, LauncherChild(settings), script);

    if (!seen.start) {
        ADD_FAILURE() << "no session report\n" << result.debugOutput;
        return;
    }
    const SessionStart& start = *seen.start;
    EXPECT_EQ(start.text, ExpectedSessionStarted(start.id, true, result.debugOutput));
    ASSERT_EQ(seen.pings.size(), 4u) << result.debugOutput;
    for (size_t i = 0; i < seen.pings.size(); ++i) EXPECT_EQ(seen.pings[i].first, start.id + 1 + int(i));
    // One ping a second; a single late one (a loaded machine) averages out over three gaps.
    auto span = seen.pings.back().second - seen.pings.front().second;
    EXPECT_GT(span, 2000ms);
    EXPECT_TRUE(seen.endedAfterTerminate);

    EXPECT_EQ(result.exitCode, ReportExitCode);
    EXPECT_TRUE(Contains(result.debugOutput, "Terminate : CloudPropertiesClient received Terminate Command."));
    EXPECT_FALSE(Contains(result.debugOutput, "Keep alive elapsed"));
    EXPECT_TRUE(Contains(result.debugOutput, "Session registered with the launcher"));
    EXPECT_TRUE(
        Contains(result.debugOutput, "Return message " + std::to_string(seen.failedPing) + " reported error: busy"));
    EXPECT_TRUE(Contains(result.debugOutput, "A property key of 306 characters (at most 255) is ignored"));
    EXPECT_EQ(Observed(result.debugOutput),
              (std::vector<std::string>{R"(Cloud.Session.UserId="xyz")", "Cloud.Test.Number=7"}));
}

// How a launcher's behaviour decides whether the game lives out its time (6 s, well past the 2 s time-out).
enum class Reaction {
    Silent,        // reads the pings and answers none
    Shutdown,      // sends Commands.Shutdown and keeps its end open
    HugeLength,    // announces a message of 32 MiB, sends a little of it and reads on, answering nothing
    Close,         // closes the connection
    Listen,        // reads and answers nothing
    NotListening,  // no launcher at the address
};

struct EndingCase {
    const char* name;
    Reaction reaction;
    int timeoutSeconds;
    bool gamePortOpen;
    bool endsWithKeepAlive;
    const char* logLine;  // a line that the game must have printed
};

const EndingCase EndingCases[] = {
    {"SilentLauncher", Reaction::Silent, 2, true, true, "Keep alive elapsed ("},
    {"ShutdownWithTheEndKeptOpen", Reaction::Shutdown, 2, true, false,
     "CloudPropertiesClient received Shutdown Command"},
    {"LengthOf32MiB", Reaction::HugeLength, 2, true, true,
     "The launcher announced a message of 33554432 bytes (at most 16777216); its messages are no longer read"},
    {"LauncherCloses", Reaction::Close, 2, false, false, "sessionstarted: "},
    {"NoTimeOutNoPings", Reaction::Listen, 0, true, false, "sessionstarted: "},
    {"LauncherUnreachable", Reaction::NotListening, 2, true, false, "Connect(\"[127.0.0.1]:"},
};

void PrintTo(const EndingCase& c, std::ostream* out)
{
    *out << c.name;
}

class LauncherEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(LauncherEnding, GameLivesOnOrEnds)
{
    const EndingCase& c = GetParam();
    LauncherPeer peer;
    if (c.reaction == Reaction::NotListening) peer.StopListening();
    struct {
        std::optional<SessionStart> start;
        std::optional<size_t> messagesBeforeEnd;  // set when the game ended the connection in time
        Clock::time_point firstPing, end;
    } seen;
    Script script = [&](LauncherPeer& launcher, const std::atomic<bool>& childDone) {
        if (c.reaction == Reaction::NotListening || !launcher.Accept(10s)) return;
        seen.start = ReceiveSessionStarted(launcher, false);
        if (!seen.start) return;
        switch (c.reaction) {
        case Reaction::HugeLength:
            // What follows the length is never read; the pings go on unanswered until the keep-alive ends the game.
            launcher.SendRaw(std::string("\x00\x00\x00\x02", 4) + std::string(1000, '{'));
            [[fallthrough]];
        case Reaction::Silent:
            while (launcher.Receive(10s)) {
                if (seen.firstPing == Clock::time_point()) seen.firstPing = Clock::now();
            }
            seen.end = Clock::now();
            if (launcher.Ended()) seen.messagesBeforeEnd = 0;
            break;
        case Reaction::Shutdown:
            launcher.Send(PropertyChanged("Commands.Shutdown", "true"));
            // The game ends the connection at once, long before its own end; this side stays open.
            seen.messagesBeforeEnd = launcher.CountUntilEnd(2s);
            WaitForChild(childDone);
            break;
        case Reaction::Close:
            launcher.Disconnect();
            break;
        case Reaction::Listen:
            seen.messagesBeforeEnd = launcher.CountUntilEnd(20s);
            break;
        case Reaction::NotListening:
            break;
        }
    };
    ChildSettings settings;
    settings.launcherPort = peer.Port();
    settings.timeoutSeconds = c.timeoutSeconds;
    settings.gamePortOpen = c.gamePortOpen;
    tests::ChildResult result = RunWithLauncher(peer, LauncherChild(settings), script);

    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(Contains(result.debugOutput, c.logLine)) << result.debugOutput;
    if (c.reaction != Reaction::NotListening) {
        if (!seen.start) {
            ADD_FAILURE() << "no session report\n" << result.debugOutput;
        } else {
            EXPECT_EQ(seen.start->text, ExpectedSessionStarted(seen.start->id, c.gamePortOpen, result.debugOutput));
        }
    }
    if (c.endsWithKeepAlive) {
        EXPECT_EQ(result.exitCode, ReportExitCode);
        EXPECT_TRUE(Contains(result.debugOutput, "Terminate : Keep alive elapsed."));
        EXPECT_TRUE(seen.messagesBeforeEnd) << "the game did not end the connection";
        // The time-out runs from the connection, and a loaded machine may send the first ping up to a tick late.
        EXPECT_GT(seen.end - seen.firstPing, 900ms);
    } else {
        EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
        EXPECT_FALSE(Contains(result.debugOutput, "Keep alive elapsed"));
    }
    if (c.reaction == Reaction::Shutdown) {
        if (!seen.messagesBeforeEnd) {
            ADD_FAILURE() << "the game kept the connection open";
        } else {
            // At most a ping that was on its way before the command.
            EXPECT_LE(*seen.messagesBeforeEnd, 1u);
        }
    }
    if (c.reaction == Reaction::Listen) {
        EXPECT_EQ(seen.messagesBeforeEnd, std::optional<size_t>(0));
    }
}

INSTANTIATE_TEST_SUITE_P(Launchers, LauncherEnding, testing::ValuesIn(EndingCases),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
