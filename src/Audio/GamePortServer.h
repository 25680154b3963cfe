#pragma once
// The game port: the player's one TCP connection besides the video. The client proves itself with the session token,
// sends its input and a measure value, and receives the game's audio as Ogg Vorbis with the cursor's position and
// visibility. One client is served for the life of the process; every fault of its connection ends the game.
//
// The server is built on first use by whichever user comes first and lives until the process ends. It owns the head
// of the audio chain (mixer, encoder, streamer), built when the client is accepted. It does not know the input
// emulation or the launcher client: start-up connects them through GamePortConnections.
//
// Locks: the client socket's lock guards the incoming record state, the token and the pending output; the streamer
// lock guards the audio mixer link and the inputs waiting for it (streamer lock, then an input's, then the mixer's).

#include "Audio/GamePortRecords.h"
#include "Common/Networking/Socket.h"
#include "Common/Utility/StreamToken.h"
#include "Common/Utility/Timers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tevra {

class AudioMixer;
class MixerInputFilter;

// What the game port hands on; each may be null. Set before the first Start.
struct GamePortConnections {
    // Each accepted input record, on the socket manager thread under the client socket's lock, in arrival order.
    void (*inputEvent)(const std::byte (&record)[InputEventSize]) = nullptr;
    void (*rawInputEvent)(const std::byte (&record)[RawInputEventSize]) = nullptr;
    // false when the player's client is accepted (the XInput emulation stops consulting a real pad); true when the
    // listening socket reports closed.
    void (*honorRealGamepad)(bool honor) = nullptr;
    // The outcome of opening the port, for the launcher: true and the port, or false and 0.
    void (*reportGamePort)(bool open, int port) = nullptr;
};

class GamePortServer {
public:
    // Audio records wait for the client at most up to this size in all; further audio is dropped.
    static constexpr size_t MaxPendingAudio = 8 * 1024 * 1024;

    static GamePortServer& Instance();
    // The server when something has built it, else null (for shut-down, which must not build it).
    static GamePortServer* Existing();

    void Connect(const GamePortConnections& connections);

    // Counted start: the first opens the port (true, or false with the count back at 0); later ones only count.
    bool Start();
    // Gives one start back; the last closes the client socket and then the listening socket.
    void Stop();

    // Sends one record as one unit and returns size + 4 (0 for a size that no header can announce).
    uint32_t SendRecord(GamePortRecordType type, const void* data, uint32_t size);
    // Sends the record when the client may have it, else keeps it in the pending output, in order.
    void SendOrQueueRecord(GamePortRecordType type, const void* data, uint32_t size);
    void SendCursorPosition(int32_t x, int32_t y);
    void SendCursorVisibility(bool shown);

    // Attaches input (and every input waiting) to the mixer, or keeps input waiting until the mixer exists.
    void AttachMixerInput(MixerInputFilter* input);
    // Removes input from the waiting inputs and from its mixer.
    static void DetachMixerInput(MixerInputFilter* input);

    // The last Measure record's value, 0 when none; Present takes it.
    uint32_t TakePendingMeasure() { return pendingMeasure.exchange(0, std::memory_order_relaxed); }
    std::atomic<uint32_t> pendingMeasure{0};

    GamePortServer();
    GamePortServer(const GamePortServer&) = delete;
    GamePortServer& operator=(const GamePortServer&) = delete;

private:
    static void OnListenSocketStatus(eSocketStatus status, void* context);
    static void OnClientSocketStatus(eSocketStatus status, void* context);

    bool OpenPort(uint16_t& port);
    void ReadToken();
    void Accept();
    void BuildAudioChain();
    void OnClientStatus(eSocketStatus status);
    void OnReadable();
    void AwaitHeader();
    uint32_t ReadRecordBody();
    // Hands the pending output to the socket once the client is connected and, with a token, has proved it.
    void OpenOutput();
    void QueueRecord(GamePortRecordType type, const void* data, uint32_t size);

    std::atomic<uint16_t> startCount{0};
    Socket listenSocket;
    Socket clientSocket;
    GamePortConnections connections;

    // Under the client socket's lock.
    std::vector<std::byte> pendingOutput;
    size_t pendingAudio = 0;
    bool audioDropReported = false;
    bool clientConnected = false;  // its first writable event has come
    bool outputOpen = false;       // records go straight to the socket
    PerfTimeout tokenTimer;
    StreamToken token;
    bool headerAwaited = true;
    uint32_t recordType = 0;
    uint32_t recordSize = 0;
    bool tokenAccepted = false;

    // Under the streamer lock.
    std::unique_ptr<AudioMixer> audioMixer;
    std::vector<MixerInputFilter*> pendingMixerInputs;
};

}  // namespace tevra
