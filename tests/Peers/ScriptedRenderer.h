#pragma once
// A stand-in for the remote renderer: a FramePeer that accepts one game, reads every frame the game sends on a thread
// of its own, and sends whatever a test scripts, session messages included (StreamWire.h). So a test can wait for
// the game's frames while it sends, and the renderer can answer every frame end with a ping as one that keeps up.

#include "Peers/FramePeer.h"
#include "Peers/StreamWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace peers {

class ScriptedRenderer {
public:
    ScriptedRenderer();
    ~ScriptedRenderer();
    ScriptedRenderer(const ScriptedRenderer&) = delete;
    ScriptedRenderer& operator=(const ScriptedRenderer&) = delete;

    uint16_t Port() const { return peer.Port(); }
    // Waits for the game to connect and starts reading; false when nobody came in time.
    bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Sends a ping after every frame-end message that arrives.
    void SetPromptPings(bool prompt);

    // Frames the game sent, in order; the messages (kinds 0 and 1) and the pongs among them.
    std::vector<Frame> Frames();
    std::vector<Frame> Messages();
    std::vector<Frame> Pongs();
    // Wait until at least count have come; false when the time ran out or the game closed first.
    bool WaitForMessages(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool WaitForPongs(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until the game's end of the connection has closed.
    bool WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    bool SendBytes(const Bytes& bytes);
    bool SendFrame(uint32_t kind, const Bytes& payload);
    // A session message carrying body, as a frame of kind 0.
    bool SendBody(const Bytes& body) { return SendFrame(KindMessage, EncodeSessionMessage(body)); }
    bool SendHandshake(const std::vector<uint64_t>& hashes = {}) { return SendBody(HandshakeBlock(hashes)); }
    bool SendPing(uint64_t stamp = 0x1122334455667788);
    // Closes the connection, which also ends the reader.
    void Close();

private:
    void ReadLoop();
    template <typename Condition>
    bool WaitFor(Condition condition, std::chrono::milliseconds timeout);

    FramePeer peer;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Frame> frames;
    bool closed = false;
    std::atomic<bool> stopping{false};
    bool promptPings = false;
    std::mutex sendMutex;
};

}  // namespace peers
