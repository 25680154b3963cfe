#include "Peers/ScriptedRenderer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

namespace peers {

namespace {

struct Winsock {
    Winsock()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(1);
    }
    return true;
}

ScriptedRenderer::ScriptedRenderer()
{
    static Winsock winsock;
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener, 4);
    int length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
}

ScriptedRenderer::~ScriptedRenderer()
{
    Close();
    if (listener != INVALID_SOCKET) closesocket(listener);
}

bool ScriptedRenderer::Accept(std::chrono::milliseconds timeout)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(listener, &set);
    timeval limit{long(timeout.count() / 1000), long((timeout.count() % 1000) * 1000)};
    if (select(0, &set, nullptr, nullptr, &limit) != 1) return false;
    connection = accept(listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return false;
    int noDelay = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    reader = std::thread([this] { ReadLoop(); });
    return true;
}

bool ScriptedRenderer::Connected() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return connection != INVALID_SOCKET && !closed;
}

void ScriptedRenderer::SetPromptPings(bool prompt)
{
    std::lock_guard<std::mutex> lock(mutex);
    promptPings = prompt;
}

bool ScriptedRenderer::ReceiveExactly(void* buffer, size_t length)
{
    auto* bytes = static_cast<char*>(buffer);
    while (length > 0) {
        int received = recv(connection, bytes, int(std::min<size_t>(length, 1 << 20)), 0);
        if (received <= 0) return false;
        bytes += received;
        length -= size_t(received);
    }
    return true;
}

void ScriptedRenderer::ReadLoop()
{
    for (;;) {
        uint8_t header[8];
        if (!ReceiveExactly(header, 8)) break;
        Bytes head(header, header + 8);
        Frame frame;
        uint32_t size = GetU32(head, 0);
        frame.kind = GetU32(head, 4);
        frame.payload.resize(size);
        if (size > 0 && !ReceiveExactly(frame.payload.data(), size)) break;
        frame.arrival = std::chrono::steady_clock::now();
        bool ping;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ping = promptPings && frame.kind == KindFrameEnd;
            frames.push_back(std::move(frame));
        }
        changed.notify_all();
        if (ping) SendPing();
    }
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    changed.notify_all();
}

std::vector<Frame> ScriptedRenderer::Frames()
{
    std::lock_guard<std::mutex> lock(mutex);
    return frames;
}

std::vector<Frame> ScriptedRenderer::Messages()
{
    std::vector<Frame> messages;
    for (Frame& frame : Frames()) {
        if (frame.kind == KindMessage || frame.kind == KindFrameEnd) messages.push_back(std::move(frame));
    }
    return messages;
}

std::vector<Frame> ScriptedRenderer::Pongs()
{
    std::vector<Frame> pongs;
    for (Frame& frame : Frames()) {
        if (frame.kind == KindPong) pongs.push_back(std::move(frame));
    }
    return pongs;
}

bool ScriptedRenderer::WaitForMessages(size_t count, std::chrono::milliseconds timeout)
{
    return WaitUntil([&] { return Messages().size() >= count; }, timeout);
}

bool ScriptedRenderer::WaitForPongs(size_t count, std::chrono::milliseconds timeout)
{
    return WaitUntil([&] { return Pongs().size() >= count; }, timeout);
}

bool ScriptedRenderer::WaitForClose(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return closed; });
}

bool ScriptedRenderer::SendBytes(const Bytes& bytes)
{
    std::lock_guard<std::mutex> lock(sendMutex);
    const char* rest = reinterpret_cast<const char*>(bytes.data());
    size_t length = bytes.size();
    while (length > 0) {
        int sent = send(connection, rest, int(std::min<size_t>(length, 1 << 20)), 0);
        if (sent <= 0) return false;
        rest += sent;
        length -= size_t(sent);
    }
    return true;
}

bool ScriptedRenderer::SendFrame(uint32_t kind, const Bytes& payload)
{
    Bytes frame;
    AppendU32(frame, uint32_t(payload.size()));
    AppendU32(frame, kind);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return SendBytes(frame);
}

bool ScriptedRenderer::SendPing(double time)
{
    Bytes payload(8);
    std::memcpy(payload.data(), &time, 8);
    return SendFrame(KindPing, payload);
}

void ScriptedRenderer::Close()
{
    if (connection != INVALID_SOCKET) {
        shutdown(connection, SD_BOTH);
        closesocket(connection);
    }
    if (reader.joinable()) reader.join();
    connection = INVALID_SOCKET;
}

}  // namespace peers
