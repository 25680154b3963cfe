#pragma once
// One player's whole session with a sample game on the built library. The game runs unmodified from its folder beside
// the forwarding libraries, with a properties file of the player's own (token, ports, tree), and the player holds its
// two connections: the video port, read on a thread that answers pings, acknowledges every frame and keeps the latest,
// and the game port, read on another that gathers the audio, while the test sends input.

#include "Peers/ScriptedPlayer.h"
#include "Peers/VideoPlayer.h"
#include "Support/LiveChild.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tests::system {

// What both sample games ring when the light goes on, in Hz.
constexpr double LightChime = 783.99;

enum class SampleGame { CubeGarden, D3D9Game };

struct SessionSettings {
    SampleGame game = SampleGame::CubeGarden;
    std::string userId;
    std::string token;  // 64 characters
    uint16_t videoPort = 0;
    uint16_t gamePort = 0;
    // The game's current folder (its logs, performance log and shader cache) and the player's own folder, which
    // holds the properties file and the tree AppData\UserFiles\<user>\<game id>\.
    std::filesystem::path folder;
    std::filesystem::path playerFolder;
    uint16_t launcherPort = 0;        // 0: no launcher
    uint16_t rendererPort = 0;        // cloud mode against a renderer listening here; 0: local mode
    std::filesystem::path recording;  // cloud mode: the command recording file
};

// The game's saved file as it must land in the player's tree, and where the game itself puts it.
struct SaveLocation {
    std::filesystem::path inTree;
    std::filesystem::path asWritten;
};

class SampleSession {
public:
    // Prepares the player's tree and properties and starts the game.
    explicit SampleSession(SessionSettings settings);
    // Ends the readers; waits for the game (bounded by its time-out).
    ~SampleSession();
    SampleSession(const SampleSession&) = delete;
    SampleSession& operator=(const SampleSession&) = delete;

    // Connects to the video port as it opens, proves the token and starts reading; true once a frame has come.
    bool JoinVideo(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Connects to the game port, proves the token and starts gathering audio; true once an audio record has come.
    bool JoinGamePort(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Input records over the game port.
    bool Key(uint32_t virtualKey, bool down);
    bool Tap(uint32_t virtualKey);
    bool Pad(uint16_t buttons, int16_t thumbX = 0, int16_t thumbY = 0);

    // The JPEG of the first frame that arrives from now on; none when nothing comes within limit.
    std::optional<std::vector<uint8_t>> NextFrame(std::chrono::milliseconds limit = std::chrono::seconds(30));
    size_t FramesReceived();
    // The Ogg bytes gathered so far.
    std::vector<uint8_t> Audio();

    // The player leaves: the game-port connection closes (the video one stays).
    void LeaveGamePort();
    // Ends the game at once, as a crash or an operator would.
    bool Kill();

    LiveChild& Game() { return *game; }
    DWORD ProcessId() const { return processId.load(); }
    const SessionSettings& Settings() const { return settings; }
    std::filesystem::path Tree() const;
    SaveLocation Save() const;
    // The game's performance log, by its process id; its size, 0 when it is not there.
    uintmax_t PerformanceLogSize() const;
    // A crash dump of this process beside the game or in its folder.
    bool HasDump() const;

private:
    void ReadVideo();
    void ReadGamePort();

    SessionSettings settings;
    std::atomic<DWORD> processId{0};
    std::unique_ptr<LiveChild> game;

    peers::VideoPlayer video;
    peers::ScriptedPlayer gamePort;
    std::atomic<bool> stopping{false};
    std::atomic<bool> leaving{false};  // the game-port reader alone
    std::thread videoReader, audioReader;

    std::mutex mutex;
    std::condition_variable changed;
    size_t frames = 0;
    std::vector<uint8_t> latestFrame;
    std::vector<uint8_t> ogg;
    size_t audioRecords = 0;
};

// The folder that holds the game beside the forwarding libraries and its copy of the library.
std::filesystem::path GameFolder(SampleGame game);

}  // namespace tests::system
