#pragma once
// A scripted launcher for tests: it listens on 127.0.0.1, takes the game's connection and speaks the launcher's
// framing (a u32 little-endian length, then the JSON text) with plain blocking Winsock calls of its own, so that a
// framing mistake in the library cannot cancel itself out.

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tests {

class LauncherPeer {
public:
    // Listens on a port that the system picks; throws std::runtime_error when it cannot.
    LauncherPeer();
    ~LauncherPeer();
    LauncherPeer(const LauncherPeer&) = delete;
    LauncherPeer& operator=(const LauncherPeer&) = delete;

    uint16_t Port() const { return port; }
    // Stops listening, so that a connect to Port() is refused.
    void StopListening();

    bool Accept(std::chrono::milliseconds timeout);
    // The next message's text; nothing at the end of the stream, on an error or when the time runs out.
    std::optional<std::string> Receive(std::chrono::milliseconds timeout);
    // The framed text in one send.
    bool Send(const std::string& text) { return SendRaw(Frame(text)); }
    bool SendRaw(const std::string& bytes);
    // One send for every byte, each on its own segment.
    bool SendByteByByte(const std::string& bytes);
    // Whether the last Receive gave nothing because the game ended the connection (an orderly end or a reset)
    // rather than because the time ran out.
    bool Ended() const { return ended; }
    // Receives and counts messages until the game ends the connection; nothing when the time runs out first.
    std::optional<size_t> CountUntilEnd(std::chrono::milliseconds timeout);
    // Closes the connection.
    void Disconnect();

    // A length prefix and the text.
    static std::string Frame(const std::string& text);

private:
    enum class Wait { Ready, TimedOut, Failed };
    Wait WaitReadable(SOCKET socket, std::chrono::steady_clock::time_point deadline);
    // Exactly count bytes, or false at the end of the stream, on an error or at the deadline.
    bool ReceiveExactly(char* buffer, size_t count, std::chrono::steady_clock::time_point deadline);

    SOCKET listener = INVALID_SOCKET;
    SOCKET connection = INVALID_SOCKET;
    uint16_t port = 0;
    bool ended = false;
};

}  // namespace tests
