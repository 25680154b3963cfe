// The game port in real processes: a probe DLL serves the port inside the test host, and the scripted player talks
// to it over loopback. Tokens, records in both directions and every fault that ends the game.

#include "Peers/ScriptedPlayer.h"
#include "Support/LiveChild.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using peers::Bytes;
using peers::ScriptedPlayer;

const std::string Token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr DWORD ReportExitCode = 0xFFFFFFFF;

std::string Hex(const Bytes& bytes)
{
    std::string text;
    char hex[4];
    for (uint8_t byte : bytes) {
        std::snprintf(hex, sizeof(hex), " %02x", byte);
        text += hex;
    }
    return text;
}

std::string SessionProperties(const std::string& token, int timeoutSeconds)
{
    return R"({"Cloud":{"Session":{"Token":")" + token + R"(","TokenTimeoutSec":)" + std::to_string(timeoutSeconds) +
           "}}}";
}

// The test host with the probe serving the game port; the cursor is hidden before any player comes.
struct ServedPort {
    ServedPort(const std::filesystem::path& folder, const std::string& properties)
    {
        tests::ChildOptions options;
        options.workingDirectory = folder;
        options.properties = properties;
        options.arguments = {L"load", (tests::BinDir() / L"GamePortProbe.dll").wstring(),
                             L"call", L"ProbeHideCursor",
                             L"call", L"ProbeServeGamePort"};
        child = std::make_unique<tests::LiveChild>(options);
        auto listening = child->WaitForOutput(std::regex(R"(Game port listening on port (\d+))"));
        if (listening) port = uint16_t(std::stoi((*listening)[1]));
        listeningAt = std::chrono::steady_clock::now();
        ready = listening && child->WaitForOutput(std::regex("probe ready"));
    }

    std::unique_ptr<tests::LiveChild> child;
    uint16_t port = 0;
    bool ready = false;
    std::chrono::steady_clock::time_point listeningAt;
};

TEST(GamePort, TokenOpensTheWayBothWays)
{
    ServedPort served(tests::ScratchDir(), SessionProperties(Token, 10));
    ASSERT_TRUE(served.ready);
    ScriptedPlayer player;
    ASSERT_TRUE(player.Connect(served.port));

    // Before the token nothing reaches the game.
    Bytes early = peers::InputRecord(7, 2, 0.0f, 0.0f);
    early[8] = 0x10;
    ASSERT_TRUE(player.SendRecord(peers::InputEvent, early));
    ASSERT_TRUE(player.SendMeasure(77));
    ASSERT_TRUE(player.SendToken(Token, 1));

    Bytes move = peers::InputRecord(2, 0, 99.5f, 10.2f);
    Bytes raw(40);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i + 1);
    ASSERT_TRUE(player.SendRecord(peers::InputEvent, move));
    ASSERT_TRUE(player.SendRecord(peers::RawInputEvent, raw));
    ASSERT_TRUE(player.SendMeasure(1234));

    // The cursor state kept while the player was unproved comes first, then the answer to the measure.
    EXPECT_EQ(player.Receive(5), (Bytes{0x02, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(player.Receive(12), (Bytes{0x01, 0x08, 0x00, 0x00, 0xD2, 0x04, 0x00, 0x00, 0x2E, 0xFB, 0xFF, 0xFF}));

    // One client for the life of the process.
    ScriptedPlayer second;
    EXPECT_FALSE(second.Connect(served.port));

    player.Close();
    const tests::ChildResult& result = served.child->Wait();
    EXPECT_EQ(result.exitCode, ReportExitCode);
    const std::string& output = result.debugOutput;
    EXPECT_NE(output.find("Terminate : Connection to client closed"), std::string::npos) << output;
    EXPECT_NE(output.find("probe honor real gamepad 0"), std::string::npos);
    EXPECT_NE(output.find("probe input" + Hex(move) + "\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("probe input" + Hex(early)), std::string::npos);
    EXPECT_NE(output.find("probe raw" + Hex(raw) + "\n"), std::string::npos);
    EXPECT_NE(output.find("probe measure 1234"), std::string::npos);
    EXPECT_EQ(output.find("probe measure 77"), std::string::npos);
}

TEST(GamePort, WithoutATokenRecordsActAtOnceEvenByteByByte)
{
    // 63 characters are no token: a warning says so, without the token.
    std::string shortToken = Token.substr(1);
    ServedPort served(tests::ScratchDir(), SessionProperties(shortToken, 1));
    ASSERT_TRUE(served.ready);
    ScriptedPlayer player;
    ASSERT_TRUE(player.Connect(served.port));

    Bytes stream;
    auto add = [&](uint32_t type, const Bytes& body) {
        for (int i = 0; i < 4; ++i) stream.push_back(uint8_t(type >> (8 * i)));
        for (int i = 0; i < 4; ++i) stream.push_back(uint8_t(body.size() >> (8 * i)));
        stream.insert(stream.end(), body.begin(), body.end());
    };
    Bytes press = peers::InputRecord(4, 0x41, 0.0f, 0.0f);
    add(peers::StreamAuth, {});      // size 0: skipped
    add(peers::StreamAuth, {0, 0});  // zero bytes only: what no token compares equal to
    add(peers::InputEvent, press);
    add(0x101, {99, 0, 0, 0});  // only the low byte of the type counts: a Measure
    ASSERT_TRUE(player.SendBytes(stream, true));

    // Without a token the kept cursor record leaves as soon as the client is connected.
    EXPECT_EQ(player.Receive(5), (Bytes{0x02, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(player.Receive(12), (Bytes{0x01, 0x08, 0x00, 0x00, 99, 0, 0, 0, 0x9D, 0xFF, 0xFF, 0xFF}));
    player.Close();
    const tests::ChildResult& result = served.child->Wait();
    EXPECT_EQ(result.exitCode, ReportExitCode);
    EXPECT_NE(result.debugOutput.find("probe input" + Hex(press) + "\n"), std::string::npos) << result.debugOutput;
    EXPECT_NE(result.debugOutput.find("Cloud.Session.Token has 63 characters"), std::string::npos);
    EXPECT_EQ(result.debugOutput.find(shortToken), std::string::npos);
    // No deadline without a token: the time-out of 1 s did not end the game before the close.
    EXPECT_EQ(result.debugOutput.find("Token expired."), std::string::npos);
    EXPECT_NE(result.debugOutput.find("Terminate : Connection to client closed"), std::string::npos);
}

struct Fault {
    const char* name;
    int timeoutSeconds;
    std::function<void(ScriptedPlayer&)> act;
    const char* report;
};

struct FaultOutcome {
    bool ready = false;
    bool connected = false;
    bool closed = false;
    size_t bytesReceived = 0;
    DWORD exitCode = 0;
    std::string output;
    std::chrono::milliseconds lived{0};
};

FaultOutcome RunFault(const Fault& fault, const std::filesystem::path& folder)
{
    FaultOutcome outcome;
    std::filesystem::create_directories(folder);
    ServedPort served(folder, SessionProperties(Token, fault.timeoutSeconds));
    outcome.ready = served.ready;
    if (served.ready) {
        ScriptedPlayer player;
        outcome.connected = player.Connect(served.port);
        if (outcome.connected) {
            fault.act(player);
            outcome.bytesReceived = player.ReceiveUntilClosed(outcome.closed).size();
        }
    }
    const tests::ChildResult& result = served.child->Wait();
    outcome.exitCode = result.exitCode;
    outcome.output = result.debugOutput;
    outcome.lived = std::chrono::duration_cast<std::chrono::milliseconds>(served.child->EndedAt() - served.listeningAt);
    return outcome;
}

TEST(GamePort, EveryFaultEndsTheGameWithItsReport)
{
    auto record = [](uint32_t type, size_t size) {
        return [=](ScriptedPlayer& player) { player.SendRecord(type, Bytes(size, 0x20)); };
    };
    const Fault faults[] = {
        {"wrong token", 10, [](ScriptedPlayer& p) { p.SendToken(std::string(64, 'x')); }, "Invalid token received."},
        {"StreamAuth of 66", 10, record(peers::StreamAuth, 66), "Invalid StreamAuth size received."},
        {"InputEvent of 19", 10, record(peers::InputEvent, 19), "Invalid InputEvent size received."},
        {"RawInputEvent of 48", 10, record(peers::RawInputEvent, 48),
         "Invalid RawInputEvent size received (got 48, expected 40)."},
        {"Measure of 3", 10, record(peers::Measure, 3), "Invalid Measure size received."},
        {"size 65537", 10, [](ScriptedPlayer& p) { p.SendHeader(peers::InputEvent, 65537); },
         "Incoming packet is larger than 64K"},
        {"type 4", 10, record(4, 4), "Stream corrupted"},
        {"type 5", 10, record(5, 12), "Stream corrupted"},
        {"close", 10, [](ScriptedPlayer& p) { p.Close(); }, "Connection to client closed"},
        {"no token in time", 1, [](ScriptedPlayer&) {}, "Token expired."},
    };
    std::filesystem::path folder = tests::ScratchDir();
    std::vector<FaultOutcome> outcomes(std::size(faults));
    std::vector<std::thread> runners;
    runners.reserve(std::size(faults));
    for (size_t i = 0; i < std::size(faults); ++i) {
        runners.emplace_back([&, i] { outcomes[i] = RunFault(faults[i], folder / std::to_string(i)); });
    }
    for (std::thread& runner : runners) runner.join();

    for (size_t i = 0; i < std::size(faults); ++i) {
        SCOPED_TRACE(faults[i].name);
        const FaultOutcome& outcome = outcomes[i];
        ASSERT_TRUE(outcome.ready && outcome.connected);
        EXPECT_EQ(outcome.exitCode, ReportExitCode);
        EXPECT_NE(outcome.output.find(std::string("Terminate : ") + faults[i].report), std::string::npos)
            << outcome.output;
        // The client never proved itself, so it never got the cursor record kept for it.
        EXPECT_EQ(outcome.bytesReceived, 0u);
    }
    const FaultOutcome& expired = outcomes.back();
    EXPECT_GE(expired.lived.count(), 900);
}

}  // namespace
