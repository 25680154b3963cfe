#include "Peers/ScriptedPlayer.h"

#include <ws2tcpip.h>

#include <cstring>

namespace peers {
namespace {

void PutU32(Bytes& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

struct WinsockUser {
    WinsockUser()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

}  // namespace

Bytes InputRecord(uint8_t kind, uint32_t value, float x, float y)
{
    Bytes record(20, 0);
    record[0] = kind;
    PutU32(record, 4, value);
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    PutU32(record, 8, bits);
    std::memcpy(&bits, &y, 4);
    PutU32(record, 12, bits);
    return record;
}

Bytes GamepadRecord(uint16_t buttons, int16_t thumbX, int16_t thumbY)
{
    Bytes record(20, 0);
    record[0] = GamepadInput;
    std::memcpy(&record[8], &buttons, 2);
    std::memcpy(&record[12], &thumbX, 2);
    std::memcpy(&record[14], &thumbY, 2);
    return record;
}

ScriptedPlayer::ScriptedPlayer()
{
    static WinsockUser winsock;
}

ScriptedPlayer::~ScriptedPlayer()
{
    Close();
}

bool ScriptedPlayer::Connect(uint16_t port)
{
    Close();
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return false;
    BOOL noDelay = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        Close();
        return false;
    }
    return true;
}

void ScriptedPlayer::Close()
{
    if (socket != INVALID_SOCKET) closesocket(socket);
    socket = INVALID_SOCKET;
}

bool ScriptedPlayer::SendBytes(const Bytes& bytes, bool oneByteAtATime)
{
    size_t step = oneByteAtATime ? 1 : bytes.size();
    for (size_t at = 0; at < bytes.size();) {
        int sent =
            send(socket, reinterpret_cast<const char*>(bytes.data() + at), int(std::min(step, bytes.size() - at)), 0);
        if (sent <= 0) return false;
        at += size_t(sent);
    }
    return true;
}

bool ScriptedPlayer::SendHeader(uint32_t type, uint32_t size)
{
    Bytes header(8);
    PutU32(header, 0, type);
    PutU32(header, 4, size);
    return SendBytes(header);
}

bool ScriptedPlayer::SendRecord(uint32_t type, const Bytes& body, bool oneByteAtATime)
{
    Bytes record(8);
    PutU32(record, 0, type);
    PutU32(record, 4, uint32_t(body.size()));
    record.insert(record.end(), body.begin(), body.end());
    return SendBytes(record, oneByteAtATime);
}

bool ScriptedPlayer::SendToken(const std::string& token, size_t trailingZeros)
{
    Bytes body(token.begin(), token.end());
    body.resize(body.size() + trailingZeros, 0);
    return SendRecord(StreamAuth, body);
}

bool ScriptedPlayer::SendMeasure(uint32_t value)
{
    Bytes body(4);
    PutU32(body, 0, value);
    return SendRecord(Measure, body);
}

Bytes ScriptedPlayer::Receive(size_t count, std::chrono::milliseconds limit)
{
    Bytes out;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (out.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        DWORD timeout = DWORD(left.count());
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        uint8_t buffer[65536];
        int got = recv(socket, reinterpret_cast<char*>(buffer), int(std::min(count - out.size(), sizeof(buffer))), 0);
        if (got <= 0) break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

std::optional<ScriptedPlayer::Record> ScriptedPlayer::ReceiveRecord(std::chrono::milliseconds limit)
{
    Bytes header = Receive(4, limit);
    if (header.size() < 4) return std::nullopt;
    uint32_t value =
        uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
    Record record{uint8_t(value & 0xFF), {}};
    size_t size = value >> 8;
    record.body = Receive(size, limit);
    if (record.body.size() < size) return std::nullopt;
    return record;
}

Bytes ScriptedPlayer::ReceiveUntilClosed(bool& closed, std::chrono::milliseconds limit)
{
    Bytes out;
    closed = false;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return out;
        DWORD timeout = DWORD(left.count());
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        uint8_t buffer[65536];
        int got = recv(socket, reinterpret_cast<char*>(buffer), int(sizeof(buffer)), 0);
        if (got == 0 || (got < 0 && WSAGetLastError() != WSAETIMEDOUT)) {
            closed = true;
            return out;
        }
        if (got < 0) return out;
        out.insert(out.end(), buffer, buffer + got);
    }
}

}  // namespace peers
