#pragma once
// The local monitoring agent, scripted: a TCP listener on 127.0.0.1 that takes one client at a time, cuts what the
// client sends into whole JSON objects (the wire has no framing) and replies only when the test says so. Plain
// blocking Winsock, written apart from the library's socket layer and JSON code.

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tests {

class MetricsAgent {
public:
    // Listens on port (0: one that the system picks); the port may be taken again at once after Stop.
    explicit MetricsAgent(uint16_t port = 0);
    ~MetricsAgent();
    MetricsAgent(const MetricsAgent&) = delete;
    MetricsAgent& operator=(const MetricsAgent&) = delete;

    bool Listening() const { return listener != INVALID_SOCKET; }
    uint16_t Port() const { return port; }

    // Takes the next client; false when none comes in time.
    bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The next whole JSON object from the client; none when the time runs out or the client goes.
    std::optional<std::string> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when not a byte arrives for the whole duration.
    bool Quiet(std::chrono::milliseconds duration);
    bool Reply(const std::string& bytes = "ok");

    void CloseClient();
    // Closes the client and the listener.
    void Stop();
    // Listens again on the same port.
    bool Restart();

private:
    bool Listen();
    // Waits for the client to become readable; false on time-out.
    bool Readable(std::chrono::milliseconds timeout);

    uint16_t port;
    SOCKET listener = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    std::string pending;
};

// Length of the JSON object at the start of text, or 0 while it is incomplete. Strings may hold raw control
// characters, as this client writes them.
size_t CompleteObjectLength(const std::string& text);

}  // namespace tests
