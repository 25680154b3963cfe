#include "Peers/VideoPlayer.h"

#include <ws2tcpip.h>

#include <cstring>

namespace peers {
namespace {

struct WinsockUser {
    WinsockUser()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Waits until the socket is readable or the deadline passes.
bool Readable(SOCKET socket, std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) left = std::chrono::microseconds(0);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait{long(left.count() / 1000000), long(left.count() % 1000000)};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

}  // namespace

float GetF32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t bits = GetU32(bytes, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, bits);
}

void PutF64(std::vector<uint8_t>& bytes, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutU32(bytes, uint32_t(bits));
    PutU32(bytes, uint32_t(bits >> 32));
}

VideoPlayer::VideoPlayer()
{
    static WinsockUser winsock;
}

VideoPlayer::~VideoPlayer()
{
    Close();
}

bool VideoPlayer::Connect(uint16_t port, int receiveBuffer)
{
    Close();
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return false;
    if (receiveBuffer > 0)
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof(receiveBuffer));
    BOOL noDelay = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    sockaddr_in address = Loopback(port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        Close();
        return false;
    }
    return true;
}

bool VideoPlayer::ConnectIPv6(uint16_t port)
{
    Close();
    socket = ::socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        Close();
        return false;
    }
    return true;
}

void VideoPlayer::Close()
{
    if (socket != INVALID_SOCKET) closesocket(socket);
    socket = INVALID_SOCKET;
}

bool VideoPlayer::SendHeader(uint32_t type, uint32_t size)
{
    std::vector<uint8_t> header;
    PutU32(header, type);
    PutU32(header, size);
    return send(socket, reinterpret_cast<const char*>(header.data()), int(header.size()), 0) == int(header.size());
}

bool VideoPlayer::Send(uint32_t type, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> message;
    PutU32(message, type);
    PutU32(message, uint32_t(payload.size()));
    message.insert(message.end(), payload.begin(), payload.end());
    return SendBytes(message);
}

bool VideoPlayer::SendBytes(const std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        int sent = send(socket, reinterpret_cast<const char*>(bytes.data() + at), int(bytes.size() - at), 0);
        if (sent <= 0) return false;
        at += size_t(sent);
    }
    return true;
}

int VideoPlayer::SendWhatFits(const uint8_t* bytes, size_t length)
{
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    int sent = send(socket, reinterpret_cast<const char*>(bytes), int(length), 0);
    int error = sent < 0 ? WSAGetLastError() : 0;
    nonBlocking = 0;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    if (sent >= 0) return sent;
    return error == WSAEWOULDBLOCK ? 0 : -1;
}

bool VideoPlayer::SendToken(const std::string& token)
{
    return Send(VideoToken, std::vector<uint8_t>(token.begin(), token.end()));
}

bool VideoPlayer::SendUserId(const std::string& id)
{
    std::vector<uint8_t> text(id.begin(), id.end());
    text.push_back(0);
    return Send(VideoUserId, text);
}

bool VideoPlayer::SendAcknowledge(uint32_t bytes)
{
    std::vector<uint8_t> payload;
    PutU32(payload, bytes);
    return Send(VideoAcknowledge, payload);
}

bool VideoPlayer::SendF64(uint32_t type, double value)
{
    std::vector<uint8_t> payload;
    PutF64(payload, value);
    return Send(type, payload);
}

bool VideoPlayer::ReceiveExactly(uint8_t* out, size_t length, std::chrono::steady_clock::time_point deadline,
                                 bool& timedOut)
{
    timedOut = false;
    for (size_t at = 0; at < length;) {
        if (!Readable(socket, deadline)) {
            timedOut = true;
            return false;
        }
        int got = recv(socket, reinterpret_cast<char*>(out + at), int(length - at), 0);
        if (got <= 0) return false;
        at += size_t(got);
    }
    return true;
}

VideoMessage VideoPlayer::Receive(std::chrono::milliseconds limit, bool* timedOut)
{
    bool late = false;
    if (timedOut) *timedOut = false;
    if (socket == INVALID_SOCKET) return {};
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<uint8_t> header(8);
    if (!ReceiveExactly(header.data(), header.size(), deadline, late)) {
        if (timedOut) *timedOut = late;
        return {};
    }
    VideoMessage message;
    message.type = GetU32(header, 0);
    message.payload.resize(GetU32(header, 4));
    // A message that has begun is read whole, however long the rest takes.
    if (!ReceiveExactly(message.payload.data(), message.payload.size(),
                        std::chrono::steady_clock::now() + std::chrono::seconds(10), late)) {
        if (timedOut) *timedOut = late;
        return {};
    }
    message.received = true;
    return message;
}

VideoMessage VideoPlayer::ReceiveType(uint32_t type, std::chrono::milliseconds limit, std::vector<uint32_t>* skipped)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        auto message = Receive(left);
        if (!message) return {};
        if (message.type == type) return message;
        if (skipped) skipped->push_back(message.type);
    }
}

bool VideoPlayer::WaitForClose(std::chrono::milliseconds limit, std::vector<uint32_t>* received)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        bool timedOut = false;
        auto message = Receive(left, &timedOut);
        if (!message) return !timedOut;
        if (received) received->push_back(message.type);
    }
}

std::vector<uint8_t> EchoDatagram(uint16_t port, const std::vector<uint8_t>& datagram, std::chrono::milliseconds limit)
{
    static WinsockUser winsock;
    std::vector<uint8_t> answer;
    SOCKET udp = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (udp == INVALID_SOCKET) return answer;
    sockaddr_in address = Loopback(port);
    sendto(udp, reinterpret_cast<const char*>(datagram.data()), int(datagram.size()), 0,
           reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (Readable(udp, std::chrono::steady_clock::now() + limit)) {
        answer.resize(2048);
        int got = recv(udp, reinterpret_cast<char*>(answer.data()), int(answer.size()), 0);
        answer.resize(got > 0 ? size_t(got) : 0);
    }
    closesocket(udp);
    return answer;
}

uint64_t FloodDatagrams(uint16_t port, const std::atomic<bool>& stop)
{
    static WinsockUser winsock;
    SOCKET udp = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (udp == INVALID_SOCKET) return 0;
    sockaddr_in address = Loopback(port);
    uint8_t datagram[16] = {};
    uint64_t sent = 0;
    while (!stop.load(std::memory_order_relaxed)) {
        std::memcpy(datagram, &sent, sizeof(sent));
        if (sendto(udp, reinterpret_cast<const char*>(datagram), sizeof(datagram), 0,
                   reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == sizeof(datagram))
            ++sent;
    }
    closesocket(udp);
    return sent;
}

}  // namespace peers
