// The manager thread: the one-second tick, more open sockets than one wait can watch, and sockets deleted while a
// pass is under way.

#include "LoopbackPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using tevra::Socket;

namespace {

using Clock = std::chrono::steady_clock;

TEST(SocketManager, AnIdleSocketTicksOnceASecond)
{
    std::mutex mutex;
    std::vector<Clock::time_point> ticks;
    tests::StatusLog log;
    log.handler = [&](tevra::eSocketStatus status) {
        std::lock_guard<std::mutex> guard(mutex);
        if (status == tevra::eSocketTick) ticks.push_back(Clock::now());
    };
    Socket socket;
    socket.SetCallback(tests::StatusLog::Callback, &log);
    ASSERT_TRUE(tests::WaitFor([&] { return log.Count(tevra::eSocketTick) >= 4; }, 30s));
    std::lock_guard<std::mutex> guard(mutex);
    // The first tick may come at once; the later ones each follow a whole-second boundary, so that the second to
    // the last span at least a second less than their gaps (a loaded machine only makes them later).
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_GT(ticks.back() - ticks[1], std::chrono::seconds(ticks.size() - 3)) << ticks.size() << " ticks";
    for (tevra::eSocketStatus status : log.Statuses()) EXPECT_EQ(status, tevra::eSocketTick);
}

// Echoes what it reads and closes when the peer does.
struct EchoConnection {
    Socket socket;

    static void Callback(tevra::eSocketStatus status, void* context)
    {
        Socket& socket = static_cast<EchoConnection*>(context)->socket;
        if (status == tevra::eSocketReadable) {
            char buffer[256];
            int received = socket.Read(buffer, sizeof(buffer));
            if (received > 0) socket.Send(buffer, size_t(received));
        } else if (status == tevra::eSocketClosed) {
            socket.Close();
        }
    }
};

// A listening Socket that accepts every connection into a new echoing Socket, from its callback.
struct EchoServer {
    std::mutex mutex;
    std::vector<std::unique_ptr<EchoConnection>> connections;
    std::atomic<size_t> accepted{0};
    Socket listener;  // goes before the connections, so no accept runs while they are deleted

    bool Start(uint16_t& port)
    {
        listener.SetCallback(Callback, this);
        if (!listener.Open(false) || !listener.Bind(0, 1) || !listener.Listen()) return false;
        port = tests::LocalPort(listener.Handle());
        return true;
    }

    static void Callback(tevra::eSocketStatus status, void* context)
    {
        auto* server = static_cast<EchoServer*>(context);
        if (status != tevra::eSocketReadable) return;
        SOCKET accepted = accept(server->listener.Handle(), nullptr, nullptr);
        if (accepted == INVALID_SOCKET) return;
        auto connection = std::make_unique<EchoConnection>();
        connection->socket.SetCallback(EchoConnection::Callback, connection.get());
        if (!connection->socket.Adopt(accepted)) {
            closesocket(accepted);
            return;
        }
        std::lock_guard<std::mutex> guard(server->mutex);
        server->connections.push_back(std::move(connection));
        ++server->accepted;
    }
};

bool Echoes(tests::PlainSocket& client, const std::string& text)
{
    return client.SendAll(text) && client.Receive(text.size()) == text;
}

TEST(SocketManager, SeventyMoreConnectionsLeaveAnExistingOneWorking)
{
    EchoServer server;
    uint16_t port = 0;
    ASSERT_TRUE(server.Start(port));
    tests::PlainSocket existing = tests::ConnectIPv4(port);
    ASSERT_TRUE(existing.Valid());
    ASSERT_TRUE(Echoes(existing, "before"));

    constexpr size_t More = 70;
    std::vector<tests::PlainSocket> clients;
    for (size_t i = 0; i < More; ++i) {
        clients.push_back(tests::ConnectIPv4(port));
        ASSERT_TRUE(clients.back().Valid()) << "client " << i;
    }
    ASSERT_TRUE(tests::WaitFor([&] { return server.accepted == More + 1; }));
    EXPECT_TRUE(Echoes(existing, "after"));

    // One wait watches 63 sockets: the listener, the existing connection and the 61 oldest of the new ones keep
    // working; the newest are closed rather than left unserved.
    size_t echoed = 0, closed = 0;
    for (size_t i = 0; i < More; ++i) {
        char byte = 'x';
        clients[i].SendAll(&byte, 1);
        int received = clients[i].ReceiveOnce(&byte, 1, 10s);
        ASSERT_FALSE(received < 0 && WSAGetLastError() == WSAETIMEDOUT)
            << "client " << i << " is neither served nor closed";
        if (received == 1) {
            EXPECT_EQ(closed, 0u) << "client " << i << " works after a newer one was closed";
            ++echoed;
        } else {
            ++closed;
        }
    }
    EXPECT_EQ(echoed, 61u);
    EXPECT_EQ(closed, More - 61);
    EXPECT_TRUE(Echoes(existing, "still"));
}

// A Socket whose memory is scribbled over as soon as it is destroyed, so that any later use by the manager fails
// loudly instead of finding a stale copy: a call through it crashes, and a write (its lock, its state) shows.
class ScribbledSocket {
public:
    ScribbledSocket() : socket(new(storage) Socket) {}
    ~ScribbledSocket() { Destroy(); }
    Socket* operator->() { return socket; }

    void Destroy()
    {
        if (!socket) return;
        socket->~Socket();
        socket = nullptr;
        std::memset(storage, 0xFF, sizeof(storage));
    }

    bool Untouched() const
    {
        return std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xFF; });
    }

private:
    alignas(Socket) unsigned char storage[sizeof(Socket)];
    Socket* socket;
};

class SocketDeletedFromACallback : public testing::TestWithParam<bool> {};

TEST_P(SocketDeletedFromACallback, IsNeverTouchedAgain)
{
    bool fromItsOwnCallback = GetParam();
    EchoServer server;
    uint16_t port = 0;
    ASSERT_TRUE(server.Start(port));
    tests::PlainSocket existing = tests::ConnectIPv4(port);
    ASSERT_TRUE(Echoes(existing, "before"));

    // The victim comes after the deleter in the pass's list, so the pass that deletes it would reach it next.
    std::atomic<bool> deleted{false};
    tests::StatusLog deleterLog, victimLog;
    Socket deleter;
    ScribbledSocket victim;
    auto deleteVictim = [&](tevra::eSocketStatus status) {
        if (status == tevra::eSocketTick && !deleted.exchange(true)) victim.Destroy();
    };
    (fromItsOwnCallback ? victimLog : deleterLog).handler = deleteVictim;
    victim->SetCallback(tests::StatusLog::Callback, &victimLog);
    deleter.SetCallback(tests::StatusLog::Callback, &deleterLog);

    ASSERT_TRUE(tests::WaitFor([&] { return deleted.load(); }));
    size_t ticks = deleterLog.Count(tevra::eSocketTick);
    ASSERT_TRUE(tests::WaitFor([&] { return deleterLog.Count(tevra::eSocketTick) >= ticks + 2; }));
    EXPECT_TRUE(victim.Untouched());
    EXPECT_TRUE(Echoes(existing, "after"));
}

INSTANTIATE_TEST_SUITE_P(Callbacks, SocketDeletedFromACallback, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ItsOwn" : "AnotherSockets"); });

TEST(SocketManager, ASocketDeletedOnAnotherThreadDuringItsCallbackIsNeverTouchedAgain)
{
    std::atomic<bool> inCallback{false}, deleteStarted{false}, callbackReturned{false};
    tests::StatusLog log;
    log.handler = [&](tevra::eSocketStatus status) {
        if (status != tevra::eSocketTick || inCallback.exchange(true)) return;
        tests::WaitFor([&] { return deleteStarted.load(); });
        Sleep(1200);  // a slow callback: longer than any fixed grace period for the destructor
        callbackReturned = true;
    };
    tests::StatusLog witness;
    Socket witnessSocket;
    witnessSocket.SetCallback(tests::StatusLog::Callback, &witness);
    ScribbledSocket socket;
    socket->SetCallback(tests::StatusLog::Callback, &log);
    ASSERT_TRUE(tests::WaitFor([&] { return inCallback.load(); }));

    bool returnedFirst = false;
    std::thread deleting([&] {
        deleteStarted = true;
        socket.Destroy();
        returnedFirst = callbackReturned.load();
    });
    deleting.join();
    EXPECT_TRUE(returnedFirst);
    size_t ticks = witness.Count(tevra::eSocketTick);
    ASSERT_TRUE(tests::WaitFor([&] { return witness.Count(tevra::eSocketTick) >= ticks + 2; }));
    EXPECT_TRUE(socket.Untouched());
}

}  // namespace
