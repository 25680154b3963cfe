// command-write: BeginCommand and EndCommand of a 36-byte draw on a command buffer with a sender, against a critical
// section around a 36-byte copy. Blocks fill and go to the sender as in a game; the session sends nothing.
//
// session-send: 8 MiB command blocks through a TCP session to a reader on IPv4 loopback, LZ4 compression included,
// against bare LZ4 into a buffer and a plain blocking socket that sends the same frame. An iteration counts once the
// reader has the whole frame.

#include "Common/Utility/Json.h"
#include "Networking/Session/SessionConnection.h"
#include "Networking/Transport/MessageMemory.h"
#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Utility/PropertyStore.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using tevra::CloudClientCommandBuffer;
using tevra::SessionConnection;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "command stream benchmark: %s (error %d)\n", what, WSAGetLastError());
    std::exit(1);
}

// A connection that takes nothing: with playback only the session never reaches it.
class NoConnection : public CloudTransportLayer::NetworkConnection {
public:
    bool IsConnected() override { return true; }
    CloudTransportLayer::ReceptionBuffer* Receive(bool, bool*) override { return nullptr; }
    bool ReleaseReceptionBuffer(CloudTransportLayer::ReceptionBuffer*) override { return true; }
    CloudTransportLayer::TransmissionBuffer* AllocateTransmissionBuffer(size_t, bool) override { return nullptr; }
    bool Send(CloudTransportLayer::TransmissionBuffer*, size_t, bool) override { return false; }
    void WaitForSendCredit() override {}
    bool SendPing() override { return true; }
    CloudTransportLayer::NetworkAdapter* GetAdapter() override { return nullptr; }
};

void CommandWriteOurs(benchmark::State& state)
{
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    tevra::SetBoolProperty("Cloud.Session.PlaybackOnly", true);
    SessionConnection session(new NoConnection());
    CloudClientCommandBuffer buffer(&session, true);
    uint32_t record[7] = {1, 3, 1, 0, 0, 0, 0};
    for (auto iteration : state) {
        (void)iteration;
        uint32_t* command = buffer.BeginCommand(34, 0, 36);
        std::memcpy(command + 2, record, sizeof(record));
        buffer.EndCommand(command);
        ++record[3];
    }
}

void CommandWriteReference(benchmark::State& state)
{
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    std::vector<uint32_t> area(1 << 20);
    uint32_t record[9] = {0x241, 34, 1, 3, 1, 0, 0, 0, 0};
    size_t at = 0;
    for (auto iteration : state) {
        (void)iteration;
        EnterCriticalSection(&lock);
        std::memcpy(area.data() + at, record, sizeof(record));
        at = (at + 9) & ((1 << 20) - 16);
        LeaveCriticalSection(&lock);
        ++record[5];
    }
    DeleteCriticalSection(&lock);
}

constexpr size_t BlockBytes = 8u << 20;

// A block of 36-byte draws with varying arguments and runs of noise, about as compressible as a game's stream.
std::vector<char> SampleBlock()
{
    std::vector<char> block(BlockBytes);
    std::mt19937 random(11);
    for (size_t at = 0; at + 36 <= block.size(); at += 36) {
        uint32_t words[9] = {0x241,
                             34,
                             uint32_t(random() % 8),
                             3,
                             uint32_t(random() % 64) * 3,
                             0,
                             uint32_t(random()),
                             uint32_t(random() % 4096),
                             0};
        std::memcpy(block.data() + at, words, sizeof(words));
    }
    return block;
}

// Accepts one connection and reads TCP frames on its own thread, counting the messages.
class FrameReader {
public:
    FrameReader()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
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
        reader = std::thread([this] { Read(); });
    }

    ~FrameReader()
    {
        if (connection != INVALID_SOCKET) shutdown(connection, SD_BOTH);
        if (reader.joinable()) reader.join();
        if (connection != INVALID_SOCKET) closesocket(connection);
        closesocket(listener);
    }

    void WaitFor(uint64_t count)
    {
        while (messages.load(std::memory_order_acquire) < count) std::this_thread::yield();
    }
    uint64_t Messages() const { return messages.load(std::memory_order_acquire); }

    uint16_t port = 0;

private:
    bool Exactly(char* into, size_t length)
    {
        while (length > 0) {
            int got = recv(connection, into, int(std::min<size_t>(length, 1 << 22)), 0);
            if (got <= 0) return false;
            into += got;
            length -= size_t(got);
        }
        return true;
    }

    void Read()
    {
        connection = accept(listener, nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;
        int size = 8 << 20;
        setsockopt(connection, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof(size));
        std::vector<char> payload(BlockBytes * 2);
        for (;;) {
            uint32_t header[2];
            if (!Exactly(reinterpret_cast<char*>(header), 8)) return;
            if (header[0] > payload.size() || !Exactly(payload.data(), header[0])) return;
            if (header[1] <= 1) messages.fetch_add(1, std::memory_order_release);
        }
    }

    SOCKET listener = INVALID_SOCKET;
    SOCKET connection = INVALID_SOCKET;
    std::thread reader;
    std::atomic<uint64_t> messages{0};
};

void SessionSendOurs(benchmark::State& state)
{
    std::vector<char> block = SampleBlock();
    FrameReader reader;
    // Message memory from the pool, as the library wires it.
    CloudTransportLayer::SetMessageAllocator(
        {[](size_t size) { return tevra::CommandBufferPool::Instance().Allocate(size); },
         [](void* block) { tevra::CommandBufferPool::Instance().Free(block); }});
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    tevra::SetIntProperty("Cloud.Session.MaxRetry", 0);
    auto session = SessionConnection::Connect("127.0.0.1", "127.0.0.1", reader.port);
    if (!session) Fail("no session");
    uint64_t sent = 0;
    for (auto iteration : state) {
        (void)iteration;
        if (!session->Send(block.data(), block.size(), false)) Fail("send failed");
        reader.WaitFor(++sent);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes));
}

void SessionSendReference(benchmark::State& state)
{
    std::vector<char> block = SampleBlock();
    FrameReader reader;
    SOCKET sender = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(reader.port);
    if (connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) Fail("cannot connect");
    int noDelay = 1;
    setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    std::vector<char> message(8 + size_t(LZ4_compressBound(int(block.size()))));
    uint64_t sent = 0;
    for (auto iteration : state) {
        (void)iteration;
        int compressed =
            LZ4_compress_default(block.data(), message.data() + 8, int(block.size()), int(message.size() - 8));
        uint32_t header[2] = {uint32_t(compressed), 0};
        std::memcpy(message.data(), header, 8);
        for (size_t at = 0, length = 8 + size_t(compressed); at < length;) {
            int done = send(sender, message.data() + at, int(std::min<size_t>(length - at, 1 << 22)), 0);
            if (done <= 0) Fail("send failed");
            at += size_t(done);
        }
        reader.WaitFor(++sent);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockBytes));
    closesocket(sender);
}

BENCHMARK(CommandWriteOurs)->Name("command-write/ours");
BENCHMARK(CommandWriteReference)->Name("command-write/reference");
BENCHMARK(SessionSendOurs)->Name("session-send/ours")->UseRealTime();
BENCHMARK(SessionSendReference)->Name("session-send/reference")->UseRealTime();

}  // namespace
