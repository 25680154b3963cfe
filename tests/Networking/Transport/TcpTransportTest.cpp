/*
 * Checks the TCP transport against a scripted peer on a loopback socket that reads and writes raw
 * frames. A frame is an 8-byte header with size and kind, followed by the payload; kinds 0 and 1
 * are messages, 2 is a ping and 3 a pong. The fixture routes message memory through a counting
 * allocator and gives each test a fresh connection on demand. The tests cover framing, send
 * credits earned from pings, latency, malformed input, shutdown and the listener.
 */
#include "Common/Utility/ProcessCounters.h"
#include "Common/Utility/Timers.h"
#include "Networking/Transport/AdapterFactory.h"
#include "Networking/Transport/MessageMemory.h"
#include "Networking/Transport/NetworkConnection.h"
#include "Networking/Transport/NetworkConnectionListener.h"
#include "Peers/FramePeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace CloudTransportLayer;
using namespace std::chrono_literals;

// A repeatable byte stream from a linear congruential generator with 32-bit wraparound. Bits 16 to
// 23 are taken because the lowest bits of such a generator repeat after short periods. Seed 0
// starts with state 1, then 1103527590, so its first byte is 198.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 16);
    }
    return bytes;
}

// False covers three cases: no buffer, a buffer too small for the bytes, and a send that the
// connection refused.
bool SendBytes(NetworkConnection& connection, const std::vector<uint8_t>& bytes, bool frameEnd)
{
    TransmissionBuffer* buffer = connection.AllocateTransmissionBuffer(bytes.size(), true);
    if (!buffer) return false;
    uint64_t capacity = 0;
    void* data = buffer->GetData(&capacity);
    if (capacity < bytes.size()) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    return connection.Send(buffer, bytes.size(), frameEnd);
}

struct Received {
    // Tells an empty message from no message at all, since both leave bytes empty.
    bool present = false;
    bool frameEnd = false;
    std::vector<uint8_t> bytes;
};

// Copies the message and releases the buffer at once, so the caller holds nothing of the
// connection. With wait false it returns immediately, with present false if nothing has arrived.
Received ReceiveBytes(NetworkConnection& connection, bool wait = true)
{
    Received result;
    ReceptionBuffer* buffer = connection.Receive(wait, &result.frameEnd);
    if (!buffer) return result;
    uint64_t size = 0;
    auto* data = static_cast<const uint8_t*>(buffer->GetData(&size));
    result.present = true;
    result.bytes.assign(data, data + size);
    connection.ReleaseReceptionBuffer(buffer);
    return result;
}

// Message memory that refuses blocks above a limit and remembers the largest request.
struct LimitedMemory {
    // Static because the allocator is a pair of plain function pointers, and atomic because a
    // connection's own threads may allocate while a test reads or changes the values.
    static inline std::atomic<size_t> limit{SIZE_MAX};
    static inline std::atomic<size_t> largestRequest{0};
    static void* Allocate(size_t size)
    {
        // Noted before the limit is applied, so a refused request counts as well.
        if (size > largestRequest) largestRequest = size;
        return size > limit ? nullptr : std::malloc(size);
    }
    static void Free(void* block) { std::free(block); }
};

class TcpTransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers::StartWinsock();
        SetMessageAllocator({LimitedMemory::Allocate, LimitedMemory::Free});
        // Statics outlive a test, so a limit set by an earlier one is lifted here, before any
        // connection allocates.
        LimitedMemory::limit = SIZE_MAX;
        LimitedMemory::largestRequest = 0;
        adapter.reset(CreateNetworkAdapter("127.0.0.1"));
        ASSERT_TRUE(adapter);
    }

    // A fresh connection to a fresh scripted renderer.
    void Connect()
    {
        connection.reset();
        peer = std::make_unique<peers::FramePeer>();
        ASSERT_TRUE(peer->Listen());
        // No second thread is needed: the system completes the TCP handshake for a listening
        // socket, so Connect can return before AcceptOne is called.
        connection.reset(adapter->Connect("127.0.0.1", peer->Port()));
        ASSERT_TRUE(connection);
        ASSERT_TRUE(peer->AcceptOne());
        ASSERT_TRUE(connection->IsConnected());
    }

    // The connection is declared last and so destroyed first, while its peer and its adapter still
    // exist.
    std::unique_ptr<NetworkAdapter> adapter;
    std::unique_ptr<peers::FramePeer> peer;
    std::unique_ptr<NetworkConnection> connection;
};

TEST_F(TcpTransportTest, AdapterIsTcpWithEightMebibyteHintsAndNeedsAParsableLocalAddress)
{
    EXPECT_EQ(adapter->GetName(), "TCP");
    EXPECT_EQ(adapter->GetMaxTransmissionSize(), 8388608u);
    EXPECT_EQ(adapter->GetMaxReceptionSize(), 8388608u);
    EXPECT_FALSE(adapter->IsSendDisabled());

    // Wanting NetworkDirect is not enough to get it. This fixture registers no provider, so the
    // factory is expected to fall back to TCP, and unparsable text still gives null.
    SetUseNetworkDirect(true);
    EXPECT_EQ(CreateNetworkAdapter("no such address:x"), nullptr);
    std::unique_ptr<NetworkAdapter> fallback(CreateNetworkAdapter("127.0.0.1"));
    // Put back before the assertion, because a failing ASSERT_TRUE returns and would leave the
    // switch on for later tests.
    SetUseNetworkDirect(false);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->GetName(), "TCP");

    EXPECT_EQ(adapter->Connect("127.0.0.1", peers::FreeLoopbackPort()), nullptr);
    EXPECT_EQ(adapter->Connect("not an address:x", 5000), nullptr);
}

TEST_F(TcpTransportTest, MessagesTravelWholeInFramesBothWaysAndAreCounted)
{
    Connect();
    uint64_t sentBefore = tevra::TransportBytesSent.load();
    uint64_t receivedBefore = tevra::TransportBytesReceived.load();

    struct Message {
        size_t size;
        bool frameEnd;
    };
    // The 9 MiB message is larger than the 8 MiB the adapter reports, so that figure is a hint and
    // not a limit for TCP.
    const Message outgoing[] = {{24, false}, {3 << 20, true}, {8, false}, {9 << 20, true}};
    uint64_t outgoingBytes = 0;
    // Sends from its own thread, so the test does not depend on the socket buffers holding
    // megabytes while nobody reads.
    std::thread sender([&] {
        for (size_t i = 0; i < std::size(outgoing); ++i)
            EXPECT_TRUE(SendBytes(*connection, Pattern(outgoing[i].size, uint32_t(i)), outgoing[i].frameEnd));
    });
    for (size_t i = 0; i < std::size(outgoing); ++i) {
        peers::Frame frame = peer->ReadFrame();
        ASSERT_TRUE(frame.complete) << i;
        EXPECT_EQ(frame.size, outgoing[i].size);
        EXPECT_EQ(frame.kind, outgoing[i].frameEnd ? 1u : 0u);
        EXPECT_TRUE(frame.payload == Pattern(outgoing[i].size, uint32_t(i))) << i;
        outgoingBytes += 8 + outgoing[i].size;
    }
    sender.join();
    // Headers count too: 12582944 bytes of payload plus 4 headers of 8 make 12582976. An extra
    // ping or a frame split in two would break the equality.
    EXPECT_EQ(tevra::TransportBytesSent.load() - sentBefore, outgoingBytes);

    // Eight bytes of kind 0 or 1 are messages, not pings or pongs; an empty message is a message too.
    const Message incoming[] = {{8, false}, {8, true}, {0, false}, {5 << 20, true}, {100, false}};
    uint64_t incomingBytes = 0;
    for (size_t i = 0; i < std::size(incoming); ++i) {
        ASSERT_TRUE(peer->SendMessage(Pattern(incoming[i].size, uint32_t(100 + i)), incoming[i].frameEnd));
        incomingBytes += 8 + incoming[i].size;
    }
    for (size_t i = 0; i < std::size(incoming); ++i) {
        Received message = ReceiveBytes(*connection);
        ASSERT_TRUE(message.present) << i;
        EXPECT_EQ(message.frameEnd, incoming[i].frameEnd) << i;
        EXPECT_TRUE(message.bytes == Pattern(incoming[i].size, uint32_t(100 + i))) << i;
    }
    // Five headers are 40 bytes, so the empty message still adds 8 to the counter.
    EXPECT_EQ(tevra::TransportBytesReceived.load() - receivedBefore, incomingBytes);
    EXPECT_FALSE(ReceiveBytes(*connection, false).present);
    EXPECT_TRUE(connection->IsConnected());
}

TEST_F(TcpTransportTest, TwoCreditsThenEachPingGivesOneAndIsAnsweredWithItsOwnBytes)
{
    Connect();
    // A new connection starts with two credits, so these two calls return without any ping from
    // the peer.
    connection->WaitForSendCredit();
    connection->WaitForSendCredit();

    std::atomic<bool> third{false};
    std::thread waiter([&] {
        connection->WaitForSendCredit();
        third = true;
    });
    // The peer must see no traffic while the third caller waits, and the caller must still be
    // waiting afterwards.
    EXPECT_TRUE(peer->QuietFor(200ms));
    EXPECT_FALSE(third);
    ASSERT_TRUE(peer->SendPing(0x1122334455667788ull));
    EXPECT_TRUE(peers::WaitUntil([&] { return third.load(); }));
    waiter.join();
    peers::Frame pong = peer->ReadFrame();
    ASSERT_TRUE(pong.complete);
    EXPECT_EQ(pong.kind, 3u);
    ASSERT_EQ(pong.size, 8u);
    // The pong returns the ping's 8 bytes unchanged, so the peer can put whatever it likes in
    // them.
    EXPECT_EQ(peers::ReadU64(pong.payload, 0), 0x1122334455667788ull);

    // Pings while both credits are free: the surplus one is set aside and a reply behind it still arrives.
    ASSERT_TRUE(peer->SendPing(1));
    // The count is 0 before these pings: 2 at the start, 1 from the ping, 3 taken. Pings 1 and 2
    // bring it to the maximum of 2, and ping 3 finds no room.
    ASSERT_TRUE(peer->SendPing(2));
    ASSERT_TRUE(peer->SendPing(3));
    ASSERT_TRUE(peer->SendMessage(Pattern(40, 7), false));
    Received reply = ReceiveBytes(*connection);
    ASSERT_TRUE(reply.present);
    EXPECT_TRUE(reply.bytes == Pattern(40, 7));
    for (uint64_t stamp : {1, 2}) {
        peers::Frame answer = peer->ReadFrame();
        ASSERT_TRUE(answer.complete);
        EXPECT_EQ(answer.kind, 3u);
        EXPECT_EQ(peers::ReadU64(answer.payload, 0), stamp);
    }
    // Ping 3 stays unanswered. Holding back the pong is how the peer learns that its credit has
    // not been used yet.
    EXPECT_TRUE(peer->QuietFor(200ms));

    // The set-aside ping gives its credit and its pong as soon as the game takes a credit.
    connection->WaitForSendCredit();
    // Two credits are taken and the set-aside ping gives one back, so one credit is left at the
    // end.
    connection->WaitForSendCredit();
    peers::Frame late = peer->ReadFrame();
    ASSERT_TRUE(late.complete);
    EXPECT_EQ(late.kind, 3u);
    EXPECT_EQ(peers::ReadU64(late.payload, 0), 3u);
    EXPECT_TRUE(connection->IsConnected());
}

TEST_F(TcpTransportTest, OwnPingsMeasureTheLatencyFromTheirPongs)
{
    Connect();
    EXPECT_EQ(connection->GetLatencyMs(), 0.0);
    ASSERT_TRUE(connection->SendPing());
    peers::Frame ping = peer->ReadFrame();
    ASSERT_TRUE(ping.complete);
    EXPECT_EQ(ping.kind, 2u);
    ASSERT_EQ(ping.size, 8u);
    // The payload is the sending time in seconds as a double. The connection computes the latency
    // from the echoed value, so the peer has to return the same bits.
    double stamp = peers::ReadF64(ping.payload, 0);
    EXPECT_NEAR(stamp, tevra::GlobalClock::GetSeconds(), 60.0);
    ASSERT_TRUE(peer->SendPong(peers::ReadU64(ping.payload, 0)));
    // The pong is handled on another thread, so the value is polled until it leaves its initial 0.
    EXPECT_TRUE(peers::WaitUntil([&] { return connection->GetLatencyMs() > 0.0; }));
    EXPECT_LT(connection->GetLatencyMs(), 60000.0);

    // Copies the bits of the double into an integer; a cast would convert the number and lose the
    // fraction.
    auto stampOf = [](double seconds) {
        uint64_t raw = 0;
        std::memcpy(&raw, &seconds, sizeof(raw));
        return raw;
    };
    // A pong from the future is ignored; one from long ago counts as 30 s.
    double before = connection->GetLatencyMs();
    ASSERT_TRUE(peer->SendPong(stampOf(tevra::GlobalClock::GetSeconds() + 1000.0)));
    ASSERT_TRUE(peer->SendPong(stampOf(tevra::GlobalClock::GetSeconds() - 1000.0)));
    EXPECT_TRUE(peers::WaitUntil([&] { return connection->GetLatencyMs() != before; }));
    // 1000 s would be 1000000 ms and is cut to 30000. The exact value also shows that the newest
    // sample replaces the previous one and that the future stamp left no trace.
    EXPECT_EQ(connection->GetLatencyMs(), 30000.0);
}

TEST_F(TcpTransportTest, HostileOrCutFramesFailTheConnectionWithoutAskingForTheirSize)
{
    struct Case {
        const char* name;
        uint32_t size;
        uint32_t kind;
        size_t bytesAfterHeader;  // sent before the peer closes; SIZE_MAX: the peer keeps its end open
        bool headerCut;
    };
    // With SIZE_MAX the peer stays open, so the header alone must fail the connection. In the
    // other cases the peer closes in the middle of a frame, for example after 50 of 100 payload
    // bytes.
    const Case cases[] = {
        {"size 0xFFFFFFFF", 0xFFFFFFFFu, 0, SIZE_MAX, false},
        {"one byte above the largest message", 269488213u, 1, SIZE_MAX, false},
        {"header cut short", 0, 0, 0, true},
        {"payload cut short", 100, 0, 50, false},
        {"ping cut short", 8, 2, 3, false},
        {"pong cut short", 8, 3, 7, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Connect();
        LimitedMemory::largestRequest = 0;
        if (test.headerCut) {
            // Four of the eight header bytes: the size without the kind.
            uint8_t half[4] = {1, 0, 0, 0};
            ASSERT_TRUE(peer->SendBytes(half, sizeof(half)));
        } else {
            ASSERT_TRUE(peer->SendHeader(test.size, test.kind));
            if (test.bytesAfterHeader != SIZE_MAX) {
                ASSERT_TRUE(peer->SendBytes(Pattern(test.bytesAfterHeader, 1).data(), test.bytesAfterHeader));
            }
        }
        if (test.headerCut || test.bytesAfterHeader != SIZE_MAX) peer->Close();

        auto start = std::chrono::steady_clock::now();
        // Waits for a message that cannot come, so it returns once the reader has failed the
        // connection. The 30 s bound tells that from a hang.
        EXPECT_FALSE(ReceiveBytes(*connection).present);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
        EXPECT_FALSE(connection->IsConnected());
        // The announced size must be checked before memory is requested for it. The 100-byte
        // payload is a valid size and stays below this bound.
        EXPECT_LT(LimitedMemory::largestRequest.load(), size_t{1024});
        // Three calls, one more than the starting credits, so at least one has to return because
        // the connection has failed.
        connection->WaitForSendCredit();
        connection->WaitForSendCredit();
        connection->WaitForSendCredit();
        EXPECT_FALSE(connection->SendPing());
        EXPECT_FALSE(SendBytes(*connection, Pattern(30, 2), true));
    }
}

TEST_F(TcpTransportTest, MessageWithoutMemoryFailsTheConnection)
{
    Connect();
    LimitedMemory::limit = 1 << 20;
    // Null despite the wait flag: the 2 MiB request is above the 1 MiB limit, and waiting would
    // not change that.
    EXPECT_EQ(connection->AllocateTransmissionBuffer(2 << 20, true), nullptr);
    ASSERT_TRUE(peer->SendMessage(Pattern(2 << 20, 3), true));
    // The receiving side has no way to report a message it cannot store, so the connection is
    // expected to fail instead of skipping it.
    EXPECT_FALSE(ReceiveBytes(*connection).present);
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(TcpTransportTest, SendOfAnImpossibleSizeGivesTheBufferBackAndKeepsTheConnection)
{
    Connect();
    // Nothing to send, and one byte more than was allocated. An empty message is accepted when it
    // arrives but refused when sent.
    for (size_t size : {size_t{0}, size_t{101}}) {
        TransmissionBuffer* buffer = connection->AllocateTransmissionBuffer(100, true);
        ASSERT_TRUE(buffer);
        EXPECT_FALSE(connection->Send(buffer, size, false)) << size;
    }
    EXPECT_FALSE(connection->Send(nullptr, 10, false));
    EXPECT_TRUE(connection->IsConnected());
    ASSERT_TRUE(SendBytes(*connection, Pattern(100, 4), false));
    peers::Frame frame = peer->ReadFrame();
    ASSERT_TRUE(frame.complete);
    // The first frame the peer sees is the valid one, so the refused sends put nothing on the
    // wire.
    EXPECT_EQ(frame.size, 100u);
}

TEST_F(TcpTransportTest, PeerCloseWakesReceiverAndCreditWaiter)
{
    Connect();
    // Uses up both starting credits, so that creditWaiter below really blocks.
    connection->WaitForSendCredit();
    connection->WaitForSendCredit();
    std::atomic<int> woken{0};
    std::atomic<bool> gotMessage{false};
    std::thread receiver([&] {
        gotMessage = ReceiveBytes(*connection).present;
        ++woken;
    });
    std::thread creditWaiter([&] {
        connection->WaitForSendCredit();
        ++woken;
    });
    EXPECT_TRUE(peer->QuietFor(100ms));
    EXPECT_EQ(woken.load(), 0);
    peer->Close();
    // Both waits must end: the receiver without a message, and the credit waiter without a credit
    // having been given.
    EXPECT_TRUE(peers::WaitUntil([&] { return woken.load() == 2; }, 30s));
    receiver.join();
    creditWaiter.join();
    EXPECT_FALSE(gotMessage);
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(TcpTransportTest, DestroyingAConnectionWhosePeerStaysOpenAndReadsNothingEndsPromptly)
{
    Connect();
    // More than the socket buffers hold, so that the transmission thread is stuck in a send.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(SendBytes(*connection, Pattern(8 << 20, 5), true));
    auto start = std::chrono::steady_clock::now();
    connection.reset();
    // Under the connection's one-second bound for its threads: they ended by themselves.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_TRUE(peer->WaitForClose());
}

TEST_F(TcpTransportTest, SenderAndPongsShareTheSocketWithoutInterleaving)
{
    Connect();
    constexpr int Messages = 200;
    constexpr int Pings = 100;
    std::thread sender([&] {
        // Sizes lie between 1 and 65536: i = 1 gives 7920, and i = 9 gives 1 + 71271 % 65536 =
        // 5736. Even messages end a frame.
        for (int i = 0; i < Messages; ++i)
            ASSERT_TRUE(SendBytes(*connection, Pattern(size_t(1 + (i * 7919) % 65536), uint32_t(i)), i % 2 == 0));
    });
    std::thread game([&] {
        // Takes as many credits as there are pings. With 2 at the start, 100 earned and 100 taken,
        // 2 remain and no ping is left set aside, so all 100 pongs arrive.
        for (int i = 0; i < Pings; ++i) connection->WaitForSendCredit();
    });
    std::thread pinger([&] {
        for (int i = 0; i < Pings; ++i) ASSERT_TRUE(peer->SendPing(uint64_t(1000 + i)));
    });

    int messages = 0;
    std::vector<uint64_t> pongs;
    // Messages and pongs come in any mix, so the loop runs until both counts are reached. If one
    // frame were written into another, a header or a payload would no longer match.
    while (messages < Messages || int(pongs.size()) < Pings) {
        peers::Frame frame = peer->ReadFrame();
        ASSERT_TRUE(frame.complete) << messages << " messages, " << pongs.size() << " pongs";
        // The kind decides, since a message may have 8 bytes as well.
        if (frame.kind == 3 && frame.size == 8) {
            pongs.push_back(peers::ReadU64(frame.payload, 0));
            continue;
        }
        ASSERT_EQ(frame.kind, messages % 2 == 0 ? 1u : 0u);
        ASSERT_TRUE(frame.payload == Pattern(size_t(1 + (messages * 7919) % 65536), uint32_t(messages))) << messages;
        ++messages;
    }
    sender.join();
    game.join();
    pinger.join();
    // Pongs keep the order of their pings even with messages in between.
    for (int i = 0; i < Pings; ++i) EXPECT_EQ(pongs[size_t(i)], uint64_t(1000 + i));
}

TEST_F(TcpTransportTest, ListenerAcceptsPeersAndCloseWakesABlockedAccept)
{
    uint16_t port = peers::FreeLoopbackPort();
    std::unique_ptr<NetworkConnectionListener> listener(adapter->Listen(port));
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->GetAdapter(), adapter.get());

    peers::FramePeer client;
    // Connects before Accept is called; the listening socket holds the finished connection until
    // then.
    ASSERT_TRUE(client.ConnectTo(port));
    std::unique_ptr<NetworkConnection> accepted(listener->Accept());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->GetAdapter(), adapter.get());
    ASSERT_TRUE(client.SendMessage(Pattern(64, 9), true));
    Received message = ReceiveBytes(*accepted);
    ASSERT_TRUE(message.present);
    EXPECT_TRUE(message.frameEnd);
    EXPECT_TRUE(message.bytes == Pattern(64, 9));
    ASSERT_TRUE(SendBytes(*accepted, Pattern(32, 10), false));
    peers::Frame frame = client.ReadFrame();
    ASSERT_TRUE(frame.complete);
    EXPECT_TRUE(frame.payload == Pattern(32, 10));

    std::atomic<bool> returned{false};
    // Starts as a non-null value that is never dereferenced, so the final null must come from
    // Accept.
    NetworkConnection* late = reinterpret_cast<NetworkConnection*>(1);
    std::thread acceptor([&] {
        late = listener->Accept();
        returned = true;
    });
    // Expects the timeout, which shows that Accept is blocked before Close is called from this
    // thread.
    EXPECT_FALSE(peers::WaitUntil([&] { return returned.load(); }, 100ms));
    listener->Close();
    EXPECT_TRUE(peers::WaitUntil([&] { return returned.load(); }, 30s));
    acceptor.join();
    EXPECT_EQ(late, nullptr);
    // A closed listener gives null again instead of blocking.
    EXPECT_EQ(listener->Accept(), nullptr);
}

}  // namespace
