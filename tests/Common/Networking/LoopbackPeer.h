#pragma once
// The other end for socket tests: plain blocking IPv4 Winsock sockets on 127.0.0.1, written without the socket layer,
// and a recorder for the statuses that a Socket's callback is told.

#include "Common/Networking/Socket.h"

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tests {

// Polls condition until it holds or limit passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Owns one plain Winsock socket.
class PlainSocket {
public:
    PlainSocket() = default;
    explicit PlainSocket(SOCKET socket) : socket(socket) {}
    ~PlainSocket() { Reset(); }
    PlainSocket(PlainSocket&& other) noexcept : socket(other.socket) { other.socket = INVALID_SOCKET; }
    PlainSocket& operator=(PlainSocket&& other) noexcept;
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    SOCKET Get() const { return socket; }
    bool Valid() const { return socket != INVALID_SOCKET; }
    void Reset();
    // Gives the socket up to a new owner.
    SOCKET Release()
    {
        SOCKET released = socket;
        socket = INVALID_SOCKET;
        return released;
    }

    // Blocking helpers; receives give up after timeout.
    bool SendAll(const void* data, size_t length);
    bool SendAll(const std::string& text) { return SendAll(text.data(), text.size()); }
    // Exactly length bytes, or fewer when the connection ends or the time runs out.
    std::string Receive(size_t length, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // One recv: its result (bytes, 0 at the end of the stream, -1 on an error or time-out).
    int ReceiveOnce(void* buffer, size_t length, std::chrono::milliseconds timeout);
    void SetReceiveTimeout(std::chrono::milliseconds timeout);

private:
    SOCKET socket = INVALID_SOCKET;
};

// A listener on 127.0.0.1 with a port that the system picks.
PlainSocket ListenIPv4(uint16_t& port, int receiveBuffer = 0);
PlainSocket Accept(const PlainSocket& listener, std::chrono::milliseconds timeout = std::chrono::seconds(10));
PlainSocket ConnectIPv4(uint16_t port);
// The local port of a socket.
uint16_t LocalPort(SOCKET socket);
std::string LoopbackAddress(uint16_t port);

// Records every status, in order, and runs an optional handler on the manager thread under the socket's lock.
class StatusLog {
public:
    static void Callback(tevra::eSocketStatus status, void* context);

    size_t Count(tevra::eSocketStatus status);
    std::vector<tevra::eSocketStatus> Statuses();
    // Set before the socket can report anything.
    std::function<void(tevra::eSocketStatus)> handler;

private:
    std::mutex mutex;
    std::vector<tevra::eSocketStatus> statuses;
};

}  // namespace tests
