#include "Peers/MetricsAgent.h"

#include <ws2tcpip.h>

#include <algorithm>

namespace tests {
namespace {

timeval ToTimeval(std::chrono::milliseconds timeout)
{
    long long ms = std::max<long long>(0, timeout.count());
    return timeval{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
}

bool WaitReadable(SOCKET socket, std::chrono::milliseconds timeout)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval limit = ToTimeval(timeout);
    return select(0, &set, nullptr, nullptr, &limit) == 1;
}

}  // namespace

size_t CompleteObjectLength(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return 0;
}

MetricsAgent::MetricsAgent(uint16_t port) : port(port)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    Listen();
}

MetricsAgent::~MetricsAgent()
{
    Stop();
    WSACleanup();
}

bool MetricsAgent::Listen()
{
    SOCKET made = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (made == INVALID_SOCKET) return false;
    BOOL reuse = TRUE;
    setsockopt(made, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (bind(made, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(made, 4) != 0) {
        closesocket(made);
        return false;
    }
    int length = sizeof(address);
    getsockname(made, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listener = made;
    return true;
}

bool MetricsAgent::Restart()
{
    Stop();
    return Listen();
}

bool MetricsAgent::Accept(std::chrono::milliseconds timeout)
{
    if (listener == INVALID_SOCKET || !WaitReadable(listener, timeout)) return false;
    CloseClient();
    client = accept(listener, nullptr, nullptr);
    return client != INVALID_SOCKET;
}

bool MetricsAgent::Readable(std::chrono::milliseconds timeout)
{
    return client != INVALID_SOCKET && WaitReadable(client, timeout);
}

std::optional<std::string> MetricsAgent::Receive(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (size_t length = CompleteObjectLength(pending)) {
            std::string message = pending.substr(0, length);
            pending.erase(0, length);
            return message;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Readable(left)) return std::nullopt;
        char buffer[4096];
        int received = recv(client, buffer, sizeof(buffer), 0);
        if (received <= 0) return std::nullopt;
        pending.append(buffer, size_t(received));
    }
}

bool MetricsAgent::Quiet(std::chrono::milliseconds duration)
{
    return pending.empty() && !Readable(duration);
}

bool MetricsAgent::Reply(const std::string& bytes)
{
    return client != INVALID_SOCKET && send(client, bytes.data(), int(bytes.size()), 0) == int(bytes.size());
}

void MetricsAgent::CloseClient()
{
    if (client != INVALID_SOCKET) closesocket(client);
    client = INVALID_SOCKET;
    pending.clear();
}

void MetricsAgent::Stop()
{
    CloseClient();
    if (listener != INVALID_SOCKET) closesocket(listener);
    listener = INVALID_SOCKET;
}

}  // namespace tests
