#include "Peers/FramePeer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

namespace peers {
namespace {

void CloseSocket(SOCKET& socket)
{
    if (socket != INVALID_SOCKET) closesocket(socket);
    socket = INVALID_SOCKET;
}

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void PutU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void StartWinsock()
{
    static bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

uint16_t FreeLoopbackPort()
{
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    return ntohs(address.sin_port);
}

uint64_t ReadU64(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes.at(offset + size_t(i));
    return value;
}

double ReadF64(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint64_t raw = ReadU64(bytes, offset);
    double value = 0.0;
    std::memcpy(&value, &raw, sizeof(value));
    return value;
}

FramePeer::~FramePeer()
{
    Close();
    CloseSocket(listener);
}

bool FramePeer::Listen()
{
    StartWinsock();
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(0);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return false;
    if (listen(listener, 4) != 0) return false;
    int length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return true;
}

bool FramePeer::AcceptOne(std::chrono::milliseconds timeout)
{
    WSAPOLLFD poll{listener, POLLRDNORM, 0};
    if (WSAPoll(&poll, 1, int(timeout.count())) != 1) return false;
    stream = accept(listener, nullptr, nullptr);
    return stream != INVALID_SOCKET;
}

bool FramePeer::ConnectTo(uint16_t target)
{
    StartWinsock();
    stream = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(target);
    return connect(stream, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

bool FramePeer::SendBytes(const void* data, size_t length)
{
    const char* rest = static_cast<const char*>(data);
    while (length > 0) {
        int sent = send(stream, rest, int(std::min<size_t>(length, 1 << 20)), 0);
        if (sent <= 0) return false;
        rest += sent;
        length -= size_t(sent);
    }
    return true;
}

bool FramePeer::SendHeader(uint32_t size, uint32_t kind)
{
    uint8_t header[8];
    PutU32(header, size);
    PutU32(header + 4, kind);
    return SendBytes(header, sizeof(header));
}

bool FramePeer::SendMessage(const std::vector<uint8_t>& payload, bool frameEnd)
{
    return SendHeader(uint32_t(payload.size()), frameEnd ? 1 : 0) && SendBytes(payload.data(), payload.size());
}

bool FramePeer::SendPing(uint64_t stamp)
{
    uint8_t frame[16];
    PutU32(frame, 8);
    PutU32(frame + 4, 2);
    for (int i = 0; i < 8; ++i) frame[8 + i] = uint8_t(stamp >> (8 * i));
    return SendBytes(frame, sizeof(frame));
}

bool FramePeer::SendPong(uint64_t stamp)
{
    uint8_t frame[16];
    PutU32(frame, 8);
    PutU32(frame + 4, 3);
    for (int i = 0; i < 8; ++i) frame[8 + i] = uint8_t(stamp >> (8 * i));
    return SendBytes(frame, sizeof(frame));
}

bool FramePeer::ReceiveExactly(void* destination, size_t length, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char* cursor = static_cast<char*>(destination);
    while (length > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        WSAPOLLFD poll{stream, POLLRDNORM, 0};
        if (WSAPoll(&poll, 1, int(left.count())) != 1) return false;
        int received = recv(stream, cursor, int(std::min<size_t>(length, 1 << 20)), 0);
        if (received <= 0) return false;
        cursor += received;
        length -= size_t(received);
    }
    return true;
}

std::optional<Frame> FramePeer::ReadFrame(std::chrono::milliseconds timeout)
{
    uint8_t header[8];
    if (!ReceiveExactly(header, sizeof(header), timeout)) return std::nullopt;
    Frame frame;
    for (int i = 3; i >= 0; --i) {
        frame.size = (frame.size << 8) | header[i];
        frame.kind = (frame.kind << 8) | header[4 + i];
    }
    frame.payload.resize(frame.size);
    if (frame.size > 0 && !ReceiveExactly(frame.payload.data(), frame.size, timeout)) return std::nullopt;
    return frame;
}

bool FramePeer::QuietFor(std::chrono::milliseconds timeout)
{
    WSAPOLLFD poll{stream, POLLRDNORM, 0};
    return WSAPoll(&poll, 1, int(timeout.count())) == 0;
}

bool FramePeer::WaitForClose(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char scratch[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        WSAPOLLFD poll{stream, POLLRDNORM, 0};
        if (WSAPoll(&poll, 1, 50) != 1) continue;
        int received = recv(stream, scratch, sizeof(scratch), 0);
        if (received <= 0) return true;
    }
    return false;
}

void FramePeer::Close()
{
    CloseSocket(stream);
}

}  // namespace peers
