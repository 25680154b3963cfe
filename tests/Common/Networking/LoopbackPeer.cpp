#include "LoopbackPeer.h"

#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <thread>

namespace tests {
namespace {

// Winsock for the whole test program, started the way the library starts it.
class WinsockEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(tevra::SocketCommon::Startsockets(0, 0)); }
};

[[maybe_unused]] testing::Environment* const Winsock = testing::AddGlobalTestEnvironment(new WinsockEnvironment);

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
        Sleep(1);
    }
    return true;
}

PlainSocket& PlainSocket::operator=(PlainSocket&& other) noexcept
{
    if (this != &other) {
        Reset();
        socket = other.socket;
        other.socket = INVALID_SOCKET;
    }
    return *this;
}

void PlainSocket::Reset()
{
    if (socket != INVALID_SOCKET) closesocket(socket);
    socket = INVALID_SOCKET;
}

bool PlainSocket::SendAll(const void* data, size_t length)
{
    const char* rest = static_cast<const char*>(data);
    while (length > 0) {
        int sent = send(socket, rest, int(std::min<size_t>(length, 1 << 20)), 0);
        if (sent <= 0) return false;
        rest += sent;
        length -= size_t(sent);
    }
    return true;
}

void PlainSocket::SetReceiveTimeout(std::chrono::milliseconds timeout)
{
    DWORD ms = DWORD(timeout.count());
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
}

int PlainSocket::ReceiveOnce(void* buffer, size_t length, std::chrono::milliseconds timeout)
{
    SetReceiveTimeout(timeout);
    int received = recv(socket, static_cast<char*>(buffer), int(length), 0);
    return received == SOCKET_ERROR ? -1 : received;
}

std::string PlainSocket::Receive(size_t length, std::chrono::milliseconds timeout)
{
    std::string text(length, '\0');
    size_t total = 0;
    SetReceiveTimeout(timeout);
    while (total < length) {
        int received = recv(socket, text.data() + total, int(std::min<size_t>(length - total, 1 << 20)), 0);
        if (received <= 0) break;
        total += size_t(received);
    }
    text.resize(total);
    return text;
}

PlainSocket ListenIPv4(uint16_t& port, int receiveBuffer)
{
    PlainSocket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (receiveBuffer) {
        setsockopt(listener.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                   sizeof(receiveBuffer));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener.Get(), SOMAXCONN) != 0) {
        return PlainSocket();
    }
    port = LocalPort(listener.Get());
    return listener;
}

PlainSocket Accept(const PlainSocket& listener, std::chrono::milliseconds timeout)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener.Get(), &readable);
    timeval limit{long(timeout.count() / 1000), long(timeout.count() % 1000 * 1000)};
    if (select(0, &readable, nullptr, nullptr, &limit) != 1) return PlainSocket();
    return PlainSocket(accept(listener.Get(), nullptr, nullptr));
}

PlainSocket ConnectIPv4(uint16_t port)
{
    PlainSocket client(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return PlainSocket();
    return client;
}

uint16_t LocalPort(SOCKET socket)
{
    sockaddr_storage address{};
    int length = sizeof(address);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

std::string LoopbackAddress(uint16_t port)
{
    return "127.0.0.1:" + std::to_string(port);
}

void StatusLog::Callback(tevra::eSocketStatus status, void* context)
{
    auto* log = static_cast<StatusLog*>(context);
    {
        std::lock_guard<std::mutex> guard(log->mutex);
        log->statuses.push_back(status);
    }
    if (log->handler) log->handler(status);
}

size_t StatusLog::Count(tevra::eSocketStatus status)
{
    std::lock_guard<std::mutex> guard(mutex);
    return size_t(std::count(statuses.begin(), statuses.end(), status));
}

std::vector<tevra::eSocketStatus> StatusLog::Statuses()
{
    std::lock_guard<std::mutex> guard(mutex);
    return statuses;
}

}  // namespace tests
