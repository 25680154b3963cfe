#include "Peers/LauncherPeer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace tests {

LauncherPeer::LauncherPeer()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        int error = WSAGetLastError();
        if (listener != INVALID_SOCKET) closesocket(listener);
        WSACleanup();
        throw std::runtime_error("cannot listen on 127.0.0.1: " + std::to_string(error));
    }
    port = ntohs(address.sin_port);
}

LauncherPeer::~LauncherPeer()
{
    Disconnect();
    StopListening();
    WSACleanup();
}

void LauncherPeer::StopListening()
{
    if (listener != INVALID_SOCKET) closesocket(listener);
    listener = INVALID_SOCKET;
}

void LauncherPeer::Disconnect()
{
    if (connection != INVALID_SOCKET) closesocket(connection);
    connection = INVALID_SOCKET;
}

LauncherPeer::Wait LauncherPeer::WaitReadable(SOCKET socket, std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) left = std::chrono::microseconds(0);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval limit{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
    int ready = select(0, &readable, nullptr, nullptr, &limit);
    if (ready < 0) return Wait::Failed;
    return ready == 0 ? Wait::TimedOut : Wait::Ready;
}

bool LauncherPeer::Accept(std::chrono::milliseconds timeout)
{
    if (listener == INVALID_SOCKET) return false;
    if (WaitReadable(listener, std::chrono::steady_clock::now() + timeout) != Wait::Ready) return false;
    Disconnect();
    connection = accept(listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return false;
    BOOL noDelay = TRUE;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    return true;
}

bool LauncherPeer::ReceiveExactly(char* buffer, size_t count, std::chrono::steady_clock::time_point deadline)
{
    size_t received = 0;
    while (received < count) {
        Wait wait = WaitReadable(connection, deadline);
        if (wait != Wait::Ready) {
            ended = wait == Wait::Failed;
            return false;
        }
        int got = recv(connection, buffer + received, static_cast<int>(count - received), 0);
        if (got <= 0) {
            ended = true;
            return false;
        }
        received += static_cast<size_t>(got);
    }
    return true;
}

std::optional<std::string> LauncherPeer::Receive(std::chrono::milliseconds timeout)
{
    ended = false;
    if (connection == INVALID_SOCKET) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    unsigned char prefix[4];
    if (!ReceiveExactly(reinterpret_cast<char*>(prefix), sizeof(prefix), deadline)) return std::nullopt;
    uint32_t length = prefix[0] | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 | uint32_t(prefix[3]) << 24;
    // Nothing the game sends comes near this; a larger length means the framing is off.
    if (length > (1u << 20)) return std::nullopt;
    std::string text(length, '\0');
    if (!ReceiveExactly(text.data(), length, deadline)) return std::nullopt;
    return text;
}

bool LauncherPeer::SendRaw(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        int count = send(connection, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

bool LauncherPeer::SendByteByByte(const std::string& bytes)
{
    for (char byte : bytes) {
        if (send(connection, &byte, 1, 0) != 1) return false;
        // Gives each byte a segment of its own, so that the game reads the message in pieces.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::optional<size_t> LauncherPeer::CountUntilEnd(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t count = 0;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!Receive(std::max(left, std::chrono::milliseconds(0)))) return ended ? std::optional(count) : std::nullopt;
        ++count;
    }
}

std::string LauncherPeer::Frame(const std::string& text)
{
    auto length = static_cast<uint32_t>(text.size());
    std::string framed = {char(length & 0xFF), char((length >> 8) & 0xFF), char((length >> 16) & 0xFF),
                          char(length >> 24)};
    return framed + text;
}

}  // namespace tests
