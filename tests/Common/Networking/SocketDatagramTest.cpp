// A bound datagram Socket: its datagrams are reported readable, read with their sender and answered with SendTo; and
// how Bind walks a port range.

#include "LoopbackPeer.h"

#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <cstring>

using namespace std::chrono_literals;
using tevra::Socket;

namespace {

// Echoes 16-byte datagrams to their sender and records every ReceiveFrom result.
struct EchoDatagrams {
    std::mutex mutex;
    std::vector<int> results;
    std::vector<uint16_t> senderPorts;
    Socket socket;

    static void Callback(tevra::eSocketStatus status, void* context)
    {
        auto* self = static_cast<EchoDatagrams*>(context);
        if (status != tevra::eSocketReadable) return;
        char buffer[16];
        SOCKADDR_INET from;
        int received = self->socket.ReceiveFrom(buffer, sizeof(buffer), from);
        if (received == 0) return;
        if (received == 16) self->socket.SendTo(buffer, 16, from);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->results.push_back(received);
        self->senderPorts.push_back(from.si_family == AF_INET6 ? ntohs(from.Ipv6.sin6_port) : 0);
    }

    std::vector<int> Results()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return results;
    }
};

TEST(SocketDatagram, ABoundSocketReceivesFromAndSendsToAnIPv4Peer)
{
    EchoDatagrams echo;
    echo.socket.SetCallback(EchoDatagrams::Callback, &echo);
    ASSERT_TRUE(echo.socket.Open(true));
    EXPECT_FALSE(echo.socket.ExpectBytes(16));
    ASSERT_TRUE(echo.socket.Bind(0, 1));
    uint16_t port = tests::LocalPort(echo.socket.Handle());

    tests::PlainSocket peer(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(port);
    auto sendDatagram = [&](const char* data, int length) {
        return sendto(peer.Get(), data, length, 0, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) ==
               length;
    };

    const char ping[17] = "0123456789abcdef";
    ASSERT_TRUE(sendDatagram(ping, 16));
    char answer[32] = {};
    sockaddr_in from{};
    int fromLength = sizeof(from);
    peer.SetReceiveTimeout(10s);
    ASSERT_EQ(recvfrom(peer.Get(), answer, sizeof(answer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 16);
    EXPECT_EQ(std::memcmp(answer, ping, 16), 0);
    EXPECT_EQ(ntohs(from.sin_port), port);

    // A datagram longer than the buffer is an error and is dropped; a short one is read whole.
    ASSERT_TRUE(sendDatagram("0123456789abcdefg", 17));
    ASSERT_TRUE(sendDatagram("short", 5));
    ASSERT_TRUE(tests::WaitFor([&] { return echo.Results().size() == 3; }));
    EXPECT_EQ(echo.Results(), (std::vector<int>{16, -1, 5}));
    std::lock_guard<std::mutex> guard(echo.mutex);
    EXPECT_EQ(echo.senderPorts[0], tests::LocalPort(peer.Get()));
}

// A plain dual-stack socket that holds a port on every address.
tests::PlainSocket HoldPort(uint16_t port)
{
    tests::PlainSocket holder(socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP));
    DWORD v6Only = 0;
    setsockopt(holder.Get(), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only), sizeof(v6Only));
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(port);
    if (bind(holder.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0) return tests::PlainSocket();
    return holder;
}

TEST(SocketBind, TriesTheRangeInOrderAndNeverPastTheLastPort)
{
    Socket unopened;
    EXPECT_FALSE(unopened.Bind(0, 1));

    tests::PlainSocket taken = HoldPort(0);
    ASSERT_TRUE(taken.Valid());
    uint16_t port = tests::LocalPort(taken.Get());
    ASSERT_LT(port, 65535);
    {
        Socket socket;
        ASSERT_TRUE(socket.Open(false));
        EXPECT_FALSE(socket.Bind(port, 1));
        ASSERT_TRUE(socket.Bind(port, 2));
        EXPECT_EQ(tests::LocalPort(socket.Handle()), port + 1);
    }
    tests::PlainSocket last = HoldPort(65535);
    ASSERT_TRUE(last.Valid());
    Socket socket;
    ASSERT_TRUE(socket.Open(false));
    EXPECT_FALSE(socket.Bind(65535, 2)) << "65535 is taken and there is no port after it";
}

}  // namespace
