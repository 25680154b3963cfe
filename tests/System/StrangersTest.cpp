// A local-mode game streams to its player on loopback while strangers, who need no token, go at the video port: a
// flood of echo datagrams, a connection on a lower socket slot that never stops sending, idle connections that fill
// the socket table, a connection that pings and never reads, and a message that stops half-way. The player keeps its
// frames, in order, and its pings; the strangers are closed before they cost the game its memory or its player.
//
// The game is the endurance run's, whose frames carry their numbers. The figures of each attack are printed.

#include "Peers/Pictures.h"
#include "Peers/VideoPlayer.h"
#include "Support/LiveChild.h"
#include "Support/ProcessMemory.h"
#include "Support/Scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string Token(64, 's');
// Frames an attack must leave the player, against an equal window without it.
constexpr double KeptShare = 0.7;
constexpr auto Window = 3s;

// The endurance game in local mode with its own ports, with or without a session token; it ends when told to.
class Game {
public:
    Game(uint16_t videoPort, bool withToken) : port(videoPort), folder(tests::ScratchDir())
    {
        tests::ChildOptions options;
        options.program = tests::BinDir() / "SoakGame.exe";
        options.workingDirectory = folder;
        options.timeout = 150s;
        options.onStarted = [this](DWORD id) { processId = id; };
        const std::string session =
            withToken ? R"("Session":{"Token":")" + Token + R"(","TokenTimeoutSec":0})" : R"("Session":{})";
        options.properties = R"({"Cloud":{"Mode":"local","Local":{"VideoPort":)" + std::to_string(videoPort) +
                             R"(},"Network":{"GamePort":)" + std::to_string(videoPort + 1) + "}," + session + "}}";
        child = std::make_unique<tests::LiveChild>(options);
    }
    ~Game()
    {
        tests::WriteText(folder / "stop", "");
        child.reset();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    uint16_t Port() const { return port; }
    // Connects a stranger as soon as the port opens.
    bool Connect(peers::VideoPlayer& stranger, int receiveBuffer = 0)
    {
        for (auto deadline = Clock::now() + 30s; Clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
            if (stranger.Connect(port, receiveBuffer)) return true;
        }
        return false;
    }
    SIZE_T Committed()
    {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId.load());
        if (!process) return 0;
        SIZE_T committed = tests::CommittedPrivate(process);
        CloseHandle(process);
        return committed;
    }
    // Waits for a line of the game's log.
    bool Logged(const std::regex& pattern, std::chrono::milliseconds limit)
    {
        return child->WaitForOutput(pattern, limit).has_value();
    }
    // Ends the game and gives its result.
    const tests::ChildResult& End()
    {
        tests::WriteText(folder / "stop", "");
        return child->Wait();
    }

private:
    uint16_t port;
    std::filesystem::path folder;
    std::atomic<DWORD> processId{0};
    std::unique_ptr<tests::LiveChild> child;
};

// The player: proves the token, then reads the stream on a thread of its own, answering the server's pings and
// acknowledging every frame, and notes when each frame came and whether its number follows the last one. Its own
// pings leave from that thread too, so that no two of its messages interleave.
class Player {
public:
    ~Player()
    {
        stopping = true;
        if (reader.joinable()) reader.join();
    }

    // True once the first frame has come.
    bool Join(Game& game)
    {
        if (!game.Connect(video) || !video.SendToken(Token)) return false;
        reader = std::thread([this] { Read(); });
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return !arrivals.empty() || ended; }) && !arrivals.empty();
    }

    size_t FramesBetween(Clock::time_point from, Clock::time_point to)
    {
        std::lock_guard<std::mutex> guard(mutex);
        size_t count = 0;
        for (Clock::time_point at : arrivals) count += at >= from && at < to;
        return count;
    }
    // Frames that came out of order or could not be read.
    size_t Faults()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return faults;
    }
    bool Ended()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return ended;
    }
    // A ping of the player's own; true when its pong comes within limit.
    bool Ping(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pingWanted = true;
        ++pingValue;
        const double expected = pingValue;
        return changed.wait_for(lock, limit, [&] { return pongValue == expected || ended; }) && pongValue == expected;
    }

private:
    void Read()
    {
        while (!stopping) {
            std::optional<double> ping;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (pingWanted) ping = pingValue;
                pingWanted = false;
            }
            if (ping) video.SendF64(peers::VideoPing, *ping);
            bool timedOut = false;
            peers::VideoMessage message = video.Receive(100ms, &timedOut);
            if (!message) {
                if (timedOut) continue;
                std::lock_guard<std::mutex> guard(mutex);
                ended = true;
                changed.notify_all();
                return;
            }
            if (message->type == peers::VideoPing) {
                video.Send(peers::VideoPong, message->payload);
            } else if (message->type == peers::VideoPong && message->payload.size() == 8) {
                std::lock_guard<std::mutex> guard(mutex);
                std::memcpy(&pongValue, message->payload.data(), 8);
                changed.notify_all();
            } else if (message->type == peers::VideoFrame) {
                video.SendAcknowledge(static_cast<uint32_t>(message->payload.size()));
                peers::Picture picture;
                uint32_t number = 0;
                bool readable = peers::DecodeJpeg(message->payload, picture) && peers::ReadFrameNumber(picture, number);
                std::lock_guard<std::mutex> guard(mutex);
                if (!readable || (!arrivals.empty() && number <= last)) ++faults;
                last = number;
                arrivals.push_back(Clock::now());
                changed.notify_all();
            }
        }
    }

    peers::VideoPlayer video;
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Clock::time_point> arrivals;
    uint32_t last = 0;
    size_t faults = 0;
    bool ended = false;
    bool pingWanted = false;
    double pingValue = 0.0, pongValue = 0.0;
};

// Messages of one type and size, many to a send.
std::vector<uint8_t> Repeated(uint32_t type, size_t payloadSize, size_t count)
{
    std::vector<uint8_t> message;
    peers::PutU32(message, type);
    peers::PutU32(message, static_cast<uint32_t>(payloadSize));
    message.resize(8 + payloadSize);
    std::vector<uint8_t> all;
    all.reserve(message.size() * count);
    for (size_t i = 0; i < count; ++i) all.insert(all.end(), message.begin(), message.end());
    return all;
}

// The player still receives frames, all of them in order, and the game ends cleanly when told to.
void ExpectStreamingToTheEnd(Player& player, Game& game)
{
    const Clock::time_point later = Clock::now();
    std::this_thread::sleep_for(1s);
    EXPECT_GT(player.FramesBetween(later, later + 1s), 0u) << "the player stopped streaming";
    EXPECT_EQ(player.Faults(), 0u) << "frames out of order or unreadable";
    const tests::ChildResult& result = game.End();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
}

enum class Attack { DatagramFlood, LowerSlotStranger };

struct AttackCase {
    const char* name;
    Attack attack;
    uint16_t videoPort;
};

void PrintTo(const AttackCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnderAttack : public testing::TestWithParam<AttackCase> {};

TEST_P(UnderAttack, ThePlayerKeepsItsFramesInOrderAndItsPings)
{
    const AttackCase& c = GetParam();
    Game game(c.videoPort, true);
    // A connection made before the player's takes the lower socket slot; once it has gone, the next one (the
    // stranger) reuses that slot.
    peers::VideoPlayer placeholder;
    ASSERT_TRUE(game.Connect(placeholder));
    ASSERT_TRUE(placeholder.Receive().received) << "the placeholder was not accepted";
    Player player;
    ASSERT_TRUE(player.Join(game)) << "no frame for the player";
    placeholder.Close();
    std::this_thread::sleep_for(2s);  // past the first frames, whose pace is not yet the game's

    const Clock::time_point calm = Clock::now();
    std::this_thread::sleep_for(Window);
    const size_t calmFrames = player.FramesBetween(calm, calm + Window);

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    std::thread attacker;
    if (c.attack == Attack::DatagramFlood) {
        attacker = std::thread([&] { sent = peers::FloodDatagrams(game.Port(), stop); });
    } else {
        // Client-bandwidth messages, which need no token and get no answer, as fast as the port takes them; before
        // the token deadline (10 s) closes the stranger.
        attacker = std::thread([&] {
            peers::VideoPlayer stranger;
            if (!game.Connect(stranger)) return;
            const std::vector<uint8_t> batch = Repeated(peers::VideoBandwidth, 8, 4096);
            while (!stop && stranger.SendBytes(batch)) sent += 4096;
        });
    }
    std::this_thread::sleep_for(500ms);
    const Clock::time_point attacked = Clock::now();
    const bool answered = player.Ping(5s);
    std::this_thread::sleep_until(attacked + Window);
    const size_t attackedFrames = player.FramesBetween(attacked, attacked + Window);
    stop = true;
    attacker.join();

    const double share = calmFrames ? double(attackedFrames) / double(calmFrames) : 0.0;
    std::printf("%s: %zu frames in %lld s without the attack, %zu with it (%.2f); %llu sent by the stranger\n", c.name,
                calmFrames, static_cast<long long>(Window.count()), attackedFrames, share,
                static_cast<unsigned long long>(sent.load()));
    EXPECT_GT(calmFrames, 0u);
    EXPECT_GE(share, KeptShare);
    EXPECT_TRUE(answered) << "the player's ping got no pong during the attack";
    EXPECT_EQ(player.Faults(), 0u) << "frames out of order or unreadable";
    EXPECT_FALSE(player.Ended());
    const tests::ChildResult& result = game.End();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
}

INSTANTIATE_TEST_SUITE_P(Strangers, UnderAttack,
                         testing::Values(AttackCase{"DatagramFlood", Attack::DatagramFlood, 61900},
                                         AttackCase{"LowerSlotStranger", Attack::LowerSlotStranger, 61902}),
                         [](const testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.name); });

// Strangers who fill the socket table first do not lock the player out; they give way, and without the token they
// are all closed after its deadline.
TEST(Strangers, SeventyIdleConnectionsFirstLeaveRoomForThePlayer)
{
    Game game(61904, true);
    std::vector<std::unique_ptr<peers::VideoPlayer>> strangers;
    for (int i = 0; i < 70; ++i) {
        strangers.push_back(std::make_unique<peers::VideoPlayer>());
        ASSERT_TRUE(game.Connect(*strangers.back())) << "stranger " << i;
    }
    Player player;
    ASSERT_TRUE(player.Join(game)) << "the player with the token got no frame";
    size_t closed = 0;
    const Clock::time_point deadline = Clock::now() + 30s;
    for (auto& stranger : strangers) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        closed += left.count() > 0 && stranger->WaitForClose(left);
    }
    EXPECT_EQ(closed, strangers.size()) << "strangers still open well after the token deadline";
    ExpectStreamingToTheEnd(player, game);
}

// Without a session token: a stranger that pings, asks for bandwidth tests and never reads is closed before its
// replies cost the game 16 MiB; one whose message stops half-way is closed after the deadline; an idle one stays; the
// player streams throughout.
TEST(Strangers, ThoseWhoHoldMemoryOrStallAreClosed)
{
    Game game(61906, false);
    Player player;
    ASSERT_TRUE(player.Join(game)) << "no frame for the player";
    std::this_thread::sleep_for(2s);
    const SIZE_T before = game.Committed();
    ASSERT_GT(before, 0u);

    peers::VideoPlayer idle, stalled;
    ASSERT_TRUE(game.Connect(idle));
    ASSERT_TRUE(game.Connect(stalled));
    std::vector<uint8_t> half = Repeated(peers::VideoStatistics, 48, 1);
    half.resize(8 + 10);
    ASSERT_TRUE(stalled.SendBytes(half));
    const Clock::time_point stalledAt = Clock::now();
    std::atomic<bool> stalledClosed{false};
    double stalledAfter = 0;
    std::thread stallWatch([&] {
        stalledClosed = stalled.WaitForClose(30s);
        stalledAfter = std::chrono::duration<double>(Clock::now() - stalledAt).count();
    });

    // Pings, and a bandwidth test whenever none runs (a request during one is ignored): the system's buffers fill
    // within seconds, and then the replies queue in the game. The game closes the connection at its end, which the
    // system here does not always pass on to the peer at once, so its log tells.
    peers::VideoPlayer greedy;
    ASSERT_TRUE(game.Connect(greedy, 4096));
    std::vector<uint8_t> batch = Repeated(peers::VideoStartTest, 0, 1);
    const std::vector<uint8_t> pings = Repeated(peers::VideoPing, 8, 4095);
    batch.insert(batch.end(), pings.begin(), pings.end());
    std::atomic<uint64_t> batches{0};
    std::atomic<bool> stop{false};
    std::thread greed([&] {
        for (size_t at = 0; !stop;) {
            int sent = greedy.SendWhatFits(batch.data() + at, batch.size() - at);
            if (sent < 0) return;
            if (sent == 0) std::this_thread::sleep_for(1ms);
            at += size_t(sent);
            if (at == batch.size()) {
                at = 0;
                ++batches;
            }
        }
    });
    const std::regex closing(R"(Closing stream [0-9A-Fa-f]+: its unsent messages would cost more than)");
    SIZE_T most = before;
    bool greedyClosed = false;
    const Clock::time_point greedyAt = Clock::now();
    while (!greedyClosed && Clock::now() < greedyAt + 60s && most < before + (16u << 20)) {
        greedyClosed = game.Logged(closing, 200ms);
        most = std::max(most, game.Committed());
    }
    const double greedySeconds = std::chrono::duration<double>(Clock::now() - greedyAt).count();
    stop = true;
    greed.join();
    std::printf("a stranger that pings and never reads: %s after %.1f s and %llu pings; the game's committed memory "
                "grew by at most %.1f MiB\n",
                greedyClosed ? "closed" : "still open", greedySeconds,
                static_cast<unsigned long long>(batches.load() * 4095), double(most - before) / (1 << 20));
    EXPECT_TRUE(greedyClosed);
    EXPECT_LT(most, before + (16u << 20));

    stallWatch.join();
    std::printf("a message stopped half-way: %s after %.1f s\n", stalledClosed ? "closed" : "still open", stalledAfter);
    EXPECT_TRUE(stalledClosed) << "a half-sent message kept its connection";
    EXPECT_FALSE(idle.WaitForClose(1500ms)) << "an idle stranger was closed without a token configured";

    ExpectStreamingToTheEnd(player, game);
}

}  // namespace
