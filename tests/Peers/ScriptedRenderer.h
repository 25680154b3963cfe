#pragma once
// A stand-in for the remote renderer: a plain Winsock listener on 127.0.0.1 that accepts one game, records every TCP
// frame the game sends and sends whatever a test scripts, in the wire format of StreamWire.h. Its reader runs on a
// thread of its own, so a test can wait for frames while it sends.

#include "Peers/StreamWire.h"

#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace peers {

struct Frame {
    uint32_t kind = 0;
    Bytes payload;
    std::chrono::steady_clock::time_point arrival;
};

class ScriptedRenderer {
public:
    ScriptedRenderer();
    ~ScriptedRenderer();
    ScriptedRenderer(const ScriptedRenderer&) = delete;
    ScriptedRenderer& operator=(const ScriptedRenderer&) = delete;

    uint16_t Port() const { return port; }
    // Waits for the game to connect and starts reading; false when nobody came in time.
    bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool Connected() const;

    // Sends a ping after every frame-end message that arrives, as a renderer that keeps up does.
    void SetPromptPings(bool prompt);

    // Frames the game sent, in order.
    std::vector<Frame> Frames();
    // The messages (frames of kinds 0 and 1) and the pongs among them.
    std::vector<Frame> Messages();
    std::vector<Frame> Pongs();
    // Waits until at least count messages have come, or the game has closed; true when they came.
    bool WaitForMessages(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool WaitForPongs(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until the game's end of the connection has closed.
    bool WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    bool SendBytes(const Bytes& bytes);
    bool SendFrame(uint32_t kind, const Bytes& payload);
    // A session message carrying body, as a frame of kind 0.
    bool SendBody(const Bytes& body) { return SendFrame(KindMessage, EncodeSessionMessage(body)); }
    bool SendHandshake(const std::vector<uint64_t>& hashes = {}) { return SendBody(HandshakeBlock(hashes)); }
    // A ping carrying time as its 8 bytes.
    bool SendPing(double time = 1.5);
    // Closes the connection (and with it the reader).
    void Close();

private:
    void ReadLoop();
    bool ReceiveExactly(void* buffer, size_t length);

    SOCKET listener = INVALID_SOCKET;
    SOCKET connection = INVALID_SOCKET;
    uint16_t port = 0;
    std::thread reader;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Frame> frames;
    bool closed = false;
    bool promptPings = false;
    std::mutex sendMutex;
};

// Polls condition until it holds or limit passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace peers
