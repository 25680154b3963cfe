#pragma once
// The renderer's end of the TCP transport, written from the wire format alone so that a mistake in the library's
// frame definitions cannot cancel itself out: frames of an 8-byte little-endian header {u32 size; u32 kind} and a
// payload; kind 0 a message, 1 a message that ends a frame, 2 a ping and 3 a pong (8 bytes of clock each). Plain
// blocking Winsock on IPv4 loopback; every read gives up after a time-out.

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace peers {

using namespace std::chrono_literals;

// Starts Winsock for the test program; safe to call more than once.
void StartWinsock();

// Polls condition until it holds or limit passes.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(1);
    }
    return true;
}

// A port on loopback that nothing listens on at the moment it is returned.
uint16_t FreeLoopbackPort();

struct Frame {
    uint32_t size = 0;
    uint32_t kind = 0;
    std::vector<uint8_t> payload;
};

class FramePeer {
public:
    FramePeer() = default;
    ~FramePeer();
    FramePeer(const FramePeer&) = delete;
    FramePeer& operator=(const FramePeer&) = delete;

    // Listens on 127.0.0.1 at a port the system picks.
    bool Listen();
    uint16_t Port() const { return port; }
    bool AcceptOne(std::chrono::milliseconds timeout = 10s);
    // Connects to a listener of the library on 127.0.0.1.
    bool ConnectTo(uint16_t port);

    // The header is written as given, so that a test can announce a size it does not send.
    bool SendHeader(uint32_t size, uint32_t kind);
    bool SendBytes(const void* data, size_t length);
    bool SendMessage(const std::vector<uint8_t>& payload, bool frameEnd);
    bool SendPing(uint64_t stamp);
    bool SendPong(uint64_t stamp);

    // The next whole frame, or nothing when the stream ends or the time runs out.
    std::optional<Frame> ReadFrame(std::chrono::milliseconds timeout = 10s);
    // True when nothing arrives within timeout (the stream still open).
    bool QuietFor(std::chrono::milliseconds timeout);
    // True when the library's end has closed the stream within timeout.
    bool WaitForClose(std::chrono::milliseconds timeout = 10s);
    void Close();

private:
    bool ReceiveExactly(void* destination, size_t length, std::chrono::milliseconds timeout);

    SOCKET listener = INVALID_SOCKET;
    SOCKET stream = INVALID_SOCKET;
    uint16_t port = 0;
};

uint64_t ReadU64(const std::vector<uint8_t>& bytes, size_t offset);
double ReadF64(const std::vector<uint8_t>& bytes, size_t offset);

}  // namespace peers
