// socket-send: 64 KiB messages (an 8-byte header and the payload) over IPv4 loopback to a reader thread that drains
// its end with plain receives. Ours goes through Socket::SendGroup and the socket manager; the reference is a plain
// blocking socket with one send for the header and one for the payload. A batch counts once the reader has all of it.

#include "Common/Networking/Socket.h"

#include <benchmark/benchmark.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t PayloadBytes = 64 * 1024;
constexpr int MessagesPerBatch = 16;

struct MessageHeader {
    uint32_t type;
    uint32_t size;
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "socket-send: %s (error %d)\n", what, WSAGetLastError());
    std::exit(1);
}

// Accepts one connection on a plain IPv4 listener and drains it on its own thread, counting the bytes.
class Drain {
public:
    Drain()
    {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener, 1) != 0) {
            Fail("cannot listen");
        }
        int length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }

    ~Drain()
    {
        stopping = true;
        if (connection != INVALID_SOCKET) shutdown(connection, SD_BOTH);
        if (reader.joinable()) reader.join();
        if (connection != INVALID_SOCKET) closesocket(connection);
        closesocket(listener);
    }

    void Accept()
    {
        connection = accept(listener, nullptr, nullptr);
        if (connection == INVALID_SOCKET) Fail("cannot accept");
        reader = std::thread([this] {
            std::vector<char> buffer(1 << 20);
            while (!stopping) {
                int got = recv(connection, buffer.data(), int(buffer.size()), 0);
                if (got <= 0) break;
                received.fetch_add(uint64_t(got), std::memory_order_release);
            }
        });
    }

    void WaitFor(uint64_t total)
    {
        while (received.load(std::memory_order_acquire) < total) std::this_thread::yield();
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    uint16_t Port() const { return port; }

private:
    SOCKET listener = INVALID_SOCKET;
    SOCKET connection = INVALID_SOCKET;
    uint16_t port = 0;
    std::thread reader;
    std::atomic<uint64_t> received{0};
    std::atomic<bool> stopping{false};
};

const std::vector<char>& Payload()
{
    static const std::vector<char> payload = [] {
        std::vector<char> bytes(PayloadBytes);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131);
        return bytes;
    }();
    return payload;
}

void StartWinsock()
{
    static const bool started = tevra::SocketCommon::Startsockets(0, 0);
    if (!started) Fail("cannot start Winsock");
}

void SocketSendOurs(benchmark::State& state)
{
    StartWinsock();
    Drain drain;
    tevra::Socket socket;
    if (!socket.Open(false) || !socket.Connect(drain.Address().c_str())) Fail("cannot connect");
    drain.Accept();
    while (socket.State() != tevra::Socket::Connected) std::this_thread::yield();

    const std::vector<char>& payload = Payload();
    MessageHeader header{0, uint32_t(PayloadBytes)};
    uint64_t sent = 0;
    while (state.KeepRunning()) {
        for (int i = 0; i < MessagesPerBatch; ++i) {
            if (!socket.SendGroup({{&header, sizeof(header)}, {payload.data(), payload.size()}})) Fail("send failed");
            sent += sizeof(header) + payload.size();
        }
        drain.WaitFor(sent);
    }
    state.SetBytesProcessed(int64_t(sent));
}

void SocketSendReference(benchmark::State& state)
{
    StartWinsock();
    Drain drain;
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(drain.Port());
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) Fail("cannot connect");
    drain.Accept();

    const std::vector<char>& payload = Payload();
    MessageHeader header{0, uint32_t(PayloadBytes)};
    uint64_t sent = 0;
    auto sendAll = [&](const char* data, size_t length) {
        while (length > 0) {
            int done = send(client, data, int(length), 0);
            if (done <= 0) Fail("send failed");
            data += done;
            length -= size_t(done);
        }
    };
    while (state.KeepRunning()) {
        for (int i = 0; i < MessagesPerBatch; ++i) {
            sendAll(reinterpret_cast<const char*>(&header), sizeof(header));
            sendAll(payload.data(), payload.size());
            sent += sizeof(header) + payload.size();
        }
        drain.WaitFor(sent);
    }
    state.SetBytesProcessed(int64_t(sent));
    closesocket(client);
}

}  // namespace

BENCHMARK(SocketSendOurs)->Name("socket-send/ours")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SocketSendReference)->Name("socket-send/reference")->UseRealTime()->Unit(benchmark::kMicrosecond);
