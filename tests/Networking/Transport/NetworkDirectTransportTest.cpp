/*
 * Runs the NetworkDirect transport end to end over an in-memory fabric, so slots, framing, release
 * markers and failures can be checked without RDMA hardware. The fixture installs a fake provider,
 * builds a server and a client adapter through the factory, and Connect joins them into one
 * connection pair. Tests then push patterned bytes in at one end and compare what comes out at the
 * other, while the fabric records send lengths and injects refusals. The last test puts a peer in
 * the server's place that talks to the provider directly, which pins the exact bytes on the wire.
 */
#include "Common/Utility/ProcessCounters.h"
#include "InMemoryNetworkDirect.h"
#include "Networking/Transport/AdapterFactory.h"
#include "Networking/Transport/NetworkConnection.h"
#include "Networking/Transport/NetworkConnectionListener.h"
#include "Peers/FramePeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace CloudTransportLayer;
using namespace std::chrono_literals;

// All listeners in these tests use this one port, so the previous listener has to be gone before
// the next one is opened.
constexpr uint16_t Port = 5000;
// 8 MiB of payload per slot. The framing comes on top, so a full slot travels as SlotBytes + 8
// bytes.
constexpr uint64_t SlotBytes = 8388608;

// Repeatable test data: the same size and seed give the same bytes, so a receiver can rebuild what
// was sent. Bytes(3, 1) is {131, 138 >> 1, 145 >> 2} = {131, 69, 36}.
std::vector<uint8_t> Bytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((seed * 131 + i * 7) >> (i % 3));
    return bytes;
}

// Returns void because ASSERT_GE leaves the function with a plain return. A failed check skips the
// copy and marks the test as failed.
void Fill(TransmissionBuffer* buffer, const std::vector<uint8_t>& bytes)
{
    uint64_t capacity = 0;
    void* data = buffer->GetData(&capacity);
    ASSERT_GE(capacity, bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
}

// Waits for a free slot if none is available, so a null buffer here means that the connection has
// failed. The result of Send is passed on, which lets tests tell a refused post from an accepted
// one.
bool SendBytes(NetworkConnection& connection, const std::vector<uint8_t>& bytes, bool frameEnd)
{
    TransmissionBuffer* buffer = connection.AllocateTransmissionBuffer(bytes.size(), true);
    if (!buffer) return false;
    Fill(buffer, bytes);
    return connection.Send(buffer, bytes.size(), frameEnd);
}

// Copies the message out, so the result stays valid after the slot is released. Call it before
// ReleaseReceptionBuffer, since the pointer from GetData belongs to the buffer.
std::vector<uint8_t> Contents(ReceptionBuffer* buffer)
{
    uint64_t size = 0;
    auto* data = static_cast<const uint8_t*>(buffer->GetData(&size));
    return std::vector<uint8_t>(data, data + size);
}

class NetworkDirectTransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers::StartWinsock();
        fabric = std::make_shared<fakes::Fabric>();
        provider = std::make_shared<fakes::InMemoryProvider>(
            fabric, std::vector<SOCKADDR_INET>{fakes::Ipv4Address("10.0.0.9"), fakes::Ipv4Address("127.0.0.1")});
        // The provider list and the switch are process-wide and are read when an adapter is
        // created, so both must be set before the two factory calls below.
        SetNetworkDirectProviders({provider});
        SetUseNetworkDirect(true);
        serverAdapter.reset(CreateNetworkAdapter("127.0.0.1"));
        clientAdapter.reset(CreateNetworkAdapter("127.0.0.1:7000"));
        ASSERT_TRUE(serverAdapter && clientAdapter);
        // The factory falls back to TCP without an error, so this check keeps the whole suite from
        // passing on the wrong transport.
        ASSERT_EQ(clientAdapter->GetName(), "NetworkDirect");
    }
    void TearDown() override
    {
        // Connections go before the listener, and the global settings are put back last so that
        // later tests in this process do not inherit the fake provider.
        client.reset();
        server.reset();
        listener.reset();
        SetNetworkDirectProviders({});
        SetUseNetworkDirect(false);
    }

    // A connected pair through the server adapter's listener.
    void Connect()
    {
        client.reset();
        server.reset();
        listener.reset();
        listener.reset(serverAdapter->Listen(Port));
        ASSERT_TRUE(listener);
        // Accept blocks until a client arrives, so it runs on its own thread while this one
        // connects. The thread writes server, which may therefore be read only after the join.
        std::thread acceptor([&] { server.reset(listener->Accept()); });
        client.reset(clientAdapter->Connect("127.0.0.1", Port));
        acceptor.join();
        ASSERT_TRUE(client && server);
        ASSERT_TRUE(client->IsConnected() && server->IsConnected());
    }

    // Members are destroyed in reverse order, so connections and the listener go before the
    // adapters they came from, and the adapters before the provider and its fabric.
    std::shared_ptr<fakes::Fabric> fabric;
    std::shared_ptr<fakes::InMemoryProvider> provider;
    std::unique_ptr<NetworkAdapter> serverAdapter;
    std::unique_ptr<NetworkAdapter> clientAdapter;
    std::unique_ptr<NetworkConnectionListener> listener;
    std::unique_ptr<NetworkConnection> server;
    std::unique_ptr<NetworkConnection> client;
};

TEST_F(NetworkDirectTransportTest, FactoryTakesNetworkDirectOnlyWhenWantedAndAProviderServesTheAddress)
{
    EXPECT_EQ(serverAdapter->GetMaxTransmissionSize(), SlotBytes);
    EXPECT_EQ(serverAdapter->GetMaxReceptionSize(), SlotBytes);
    EXPECT_FALSE(serverAdapter->IsSendDisabled());

    struct Case {
        const char* localAddress;
        bool wanted;
        bool registered;
        const char* name;  // null: no adapter at all
    };
    // One case for each reason to leave NetworkDirect: not wanted, address not served, not IPv4,
    // no provider registered. Text that cannot be parsed gives no adapter at all instead of the
    // TCP fallback.
    const Case cases[] = {
        {"10.0.0.9", true, true, "NetworkDirect"}, {"10.0.0.9", false, true, "TCP"},
        {"10.0.0.10", true, true, "TCP"},          {"::1", true, true, "TCP"},
        {"127.0.0.1", true, false, "TCP"},         {"not an address:x", true, true, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.localAddress);
        // Changes the global choice for the adapter created next. The fixture's own adapters
        // already exist and stay NetworkDirect, which the Connect checks after the loop rely on.
        SetUseNetworkDirect(test.wanted);
        SetNetworkDirectProviders(test.registered ? std::vector<std::shared_ptr<NdProvider>>{provider}
                                                  : std::vector<std::shared_ptr<NdProvider>>{});
        std::unique_ptr<NetworkAdapter> adapter(CreateNetworkAdapter(test.localAddress));
        if (!test.name) {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        ASSERT_TRUE(adapter);
        EXPECT_EQ(adapter->GetName(), test.name);
    }

    // The server address must be IPv4 text.
    EXPECT_EQ(clientAdapter->Connect("::1", Port), nullptr);
    EXPECT_EQ(clientAdapter->Connect("localhost", Port), nullptr);
    EXPECT_EQ(clientAdapter->Connect("127.0.0.1", Port), nullptr);  // nobody listens
}

TEST_F(NetworkDirectTransportTest, MessagesKeepTheirSizeAndFrameEndAndTheFirstSendIsTheDescriptor)
{
    Connect();
    // Cleared after connecting, so the list shows that the descriptor goes out together with the
    // first message and not during Connect.
    fabric->sendLengths.clear();
    uint64_t sentBefore = tevra::TransportBytesSent.load();
    ASSERT_TRUE(SendBytes(*client, Bytes(3, 1), true));
    // 20 bytes of memory window descriptor, then 11 for the message: 4 of flag offset, 1 of frame
    // end, 3 of payload and 3 of zero padding.
    EXPECT_EQ(fabric->sendLengths, (std::vector<uint32_t>{20, 11}));

    bool frameEnd = false;
    ReceptionBuffer* buffer = server->Receive(true, &frameEnd);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(frameEnd);
    EXPECT_EQ(Contents(buffer), Bytes(3, 1));
    EXPECT_TRUE(server->ReleaseReceptionBuffer(buffer));
    EXPECT_FALSE(server->ReleaseReceptionBuffer(buffer));  // given back already
    // A null frame-end pointer is allowed, and without waiting an empty connection gives null
    // while staying connected.
    EXPECT_EQ(server->Receive(false, nullptr), nullptr);

    // A slot holds exactly the largest message; a buffer asked larger is the slot, and too much for it is refused.
    ASSERT_TRUE(SendBytes(*client, Bytes(SlotBytes, 2), false));
    TransmissionBuffer* tooLarge = client->AllocateTransmissionBuffer(SlotBytes + 1, true);
    ASSERT_TRUE(tooLarge);
    uint64_t capacity = 0;
    tooLarge->GetData(&capacity);
    EXPECT_EQ(capacity, SlotBytes);
    // The refusal concerns this one call. Unlike a failed post it leaves the connection usable,
    // and the following messages depend on that.
    EXPECT_FALSE(client->Send(tooLarge, SlotBytes + 1, true));
    EXPECT_TRUE(client->IsConnected());
    buffer = server->Receive(true, &frameEnd);
    ASSERT_TRUE(buffer);
    EXPECT_FALSE(frameEnd);
    EXPECT_TRUE(Contents(buffer) == Bytes(SlotBytes, 2));
    server->ReleaseReceptionBuffer(buffer);

    ASSERT_TRUE(SendBytes(*server, Bytes(700, 3), false));
    buffer = client->Receive(true, &frameEnd);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(Contents(buffer), Bytes(700, 3));
    client->ReleaseReceptionBuffer(buffer);

    // The client's sends, its marker writes: descriptor, 3 + 8, the slot, one 4-byte marker.
    EXPECT_TRUE(peers::WaitUntil([&] {
        EXPECT_EQ(client->Receive(false, nullptr), nullptr);  // takes the finished results
        // The sum is 8388651 bytes. It is a lower bound because the server end lives in the same
        // process and its traffic may reach the same counter.
        return tevra::TransportBytesSent.load() - sentBefore >= 20 + 11 + SlotBytes + 8 + 4;
    }));

    // No credits and no latency on this transport.
    for (int i = 0; i < 5; ++i) client->WaitForSendCredit();
    // A ping is accepted but measures nothing, so the latency stays at its initial 0.
    EXPECT_TRUE(client->SendPing());
    EXPECT_EQ(client->GetLatencyMs(), 0.0);
}

TEST_F(NetworkDirectTransportTest, LateMarkerCannotHandOutASlotThatIsClaimedAgain)
{
    Connect();
    ASSERT_TRUE(SendBytes(*client, Bytes(10, 1), false));
    // Held on purpose: as long as the server does not release it, the marker for the client's slot
    // is still to come.
    ReceptionBuffer* held = server->Receive(true, nullptr);
    ASSERT_TRUE(held);

    // The first send has finished, so its slot is claimed again while the server still holds the message.
    TransmissionBuffer* first = client->AllocateTransmissionBuffer(10, false);
    ASSERT_TRUE(first);
    Fill(first, Bytes(10, 2));
    // The release writes the marker into the client's flag of that slot: it must not free the claimed slot.
    server->ReleaseReceptionBuffer(held);
    TransmissionBuffer* second = client->AllocateTransmissionBuffer(10, false);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Each end has two transmission slots. Both are claimed now, so a third request without
    // waiting must give null; a slot wrongly freed by the marker would be handed out here.
    EXPECT_EQ(client->AllocateTransmissionBuffer(10, false), nullptr);
    Fill(second, Bytes(10, 3));

    ASSERT_TRUE(client->Send(first, 10, false));
    ASSERT_TRUE(client->Send(second, 10, true));
    // Messages arrive in the order of the sends, with the contents written before and after the
    // late marker both intact.
    for (uint32_t seed : {2u, 3u}) {
        ReceptionBuffer* buffer = server->Receive(true, nullptr);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(Contents(buffer), Bytes(10, seed));
        server->ReleaseReceptionBuffer(buffer);
    }
}

TEST_F(NetworkDirectTransportTest, SendersAndReceiversOnBothEndsAtOnceLoseNothing)
{
    Connect();
    constexpr int Messages = 3000;
    // Sizes run from 1 to 5000 and change with each message: i = 0 gives 1, i = 1 gives 390, i =
    // 13 gives 1 + 5057 % 5000 = 58. Size and content both follow i, so a lost or swapped message
    // shows up as a mismatch.
    auto sizeOf = [](int i) { return size_t(1 + (i * 389) % 5000); };
    auto send = [&](NetworkConnection& connection, uint32_t seed) {
        for (int i = 0; i < Messages; ++i) ASSERT_TRUE(SendBytes(connection, Bytes(sizeOf(i), seed + i), i % 3 == 0));
    };
    // A failed ASSERT leaves just this lambda, so the loop ends early and the count stays below
    // Messages. Each counter has one writing thread and is read after the joins.
    auto receive = [&](NetworkConnection& connection, uint32_t seed, int& intact) {
        for (int i = 0; i < Messages; ++i) {
            bool frameEnd = false;
            ReceptionBuffer* buffer = connection.Receive(true, &frameEnd);
            ASSERT_TRUE(buffer) << i;
            if (Contents(buffer) == Bytes(sizeOf(i), seed + i) && frameEnd == (i % 3 == 0)) ++intact;
            connection.ReleaseReceptionBuffer(buffer);
        }
    };
    int clientIntact = 0;
    int serverIntact = 0;
    // Each connection is used by a sending and a receiving thread at the same time. The two
    // directions have seed ranges that do not overlap, 100 to 3099 and 900000 to 902999.
    std::thread threads[] = {
        std::thread([&] { send(*client, 100); }),
        std::thread([&] { send(*server, 900000); }),
        std::thread([&] { receive(*client, 900000, clientIntact); }),
        std::thread([&] { receive(*server, 100, serverIntact); }),
    };
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(clientIntact, Messages);
    EXPECT_EQ(serverIntact, Messages);
}

TEST_F(NetworkDirectTransportTest, RefusedRegistrationMakesConnectAndAcceptReturnNull)
{
    fabric->refuseRegistrations = true;
    listener.reset(serverAdapter->Listen(Port));
    ASSERT_TRUE(listener);
    // A non-null start value that is never dereferenced. Finding null afterwards proves that
    // Accept returned it, not that the variable was left alone.
    NetworkConnection* accepted = reinterpret_cast<NetworkConnection*>(1);
    std::thread acceptor([&] { accepted = listener->Accept(); });
    EXPECT_EQ(clientAdapter->Connect("127.0.0.1", Port), nullptr);
    acceptor.join();
    EXPECT_EQ(accepted, nullptr);
}

TEST_F(NetworkDirectTransportTest, RefusedOrFailedSendsFailTheConnection)
{
    for (bool refusePost : {true, false}) {
        SCOPED_TRACE(refusePost ? "post refused" : "completion failed");
        Connect();
        // A first message gets through, so the fault below hits an ordinary message and not the
        // descriptor that precedes the first one.
        ASSERT_TRUE(SendBytes(*client, Bytes(5, 1), false));
        {
            // The lock ends with this block, before SendBytes goes through the fabric again.
            std::lock_guard<std::mutex> guard(fabric->mutex);
            if (refusePost)
                fabric->refuseSendPosts = true;
            else
                fabric->sendsBeforeFailedCompletion = 0;
        }
        bool sent = SendBytes(*client, Bytes(5, 2), false);
        // A refused post is known at once and Send returns false. A failed completion comes after
        // the post was accepted, so Send returns true and the error surfaces in the next call that
        // collects results.
        EXPECT_EQ(sent, !refusePost);
        // Waiting must end with null once the failure is known, instead of hanging for a slot that
        // will not come back.
        EXPECT_EQ(client->AllocateTransmissionBuffer(5, true), nullptr);
        EXPECT_FALSE(client->IsConnected());
        EXPECT_EQ(client->Receive(true, nullptr), nullptr);
        std::lock_guard<std::mutex> guard(fabric->mutex);
        // The next round opens a new connection on the same fabric, and its first send must go
        // through.
        fabric->refuseSendPosts = false;
    }
}

TEST_F(NetworkDirectTransportTest, PeerGoingWakesAWaitingReceiverAndAWaitingAllocator)
{
    Connect();
    // Claims both slots without sending them, so the allocator thread below has nothing to get and
    // really waits.
    TransmissionBuffer* a = client->AllocateTransmissionBuffer(1, false);
    TransmissionBuffer* b = client->AllocateTransmissionBuffer(1, false);
    ASSERT_TRUE(a && b);
    std::atomic<int> woken{0};
    std::thread receiver([&] {
        EXPECT_EQ(client->Receive(true, nullptr), nullptr);
        ++woken;
    });
    std::thread allocator([&] {
        EXPECT_EQ(client->AllocateTransmissionBuffer(1, true), nullptr);
        ++woken;
    });
    // Expects the timeout: both threads must still be blocked while the peer is there, otherwise
    // the wake-up below would prove nothing.
    EXPECT_FALSE(peers::WaitUntil([&] { return woken.load() > 0; }, 100ms));
    server.reset();
    EXPECT_TRUE(peers::WaitUntil([&] { return woken.load() == 2; }));
    receiver.join();
    allocator.join();
    EXPECT_FALSE(client->IsConnected());
}

// The far end spoken directly through the provider, with the slot format written out by hand.
class RawPeer {
public:
    explicit RawPeer(fakes::InMemoryProvider& provider)
    {
        device = provider.OpenAdapter(fakes::Ipv4Address("127.0.0.1"));
        uint16_t assigned = 0;
        listen = device->Listen(0, 234, Port, &assigned);
        queue = device->CreateCompletionQueue(64);
        connector = device->CreateConnector();
        // Sends and receives report to the same completion queue, which is why Received has to
        // sort finished results by area.
        endpoint = device->CreateEndpoint(*connector, *queue, *queue, 16, 16);
        // Sized once before the registration and never resized, because the registered address
        // must stay valid.
        memory.resize(16 * Stride);
        device->RegisterMemory(memory.data(), memory.size(), &registration);
        window = device->CreateMemoryWindow(&results[15]);
    }

    bool Accept() { return listen->GetConnectionRequest(*connector) && connector->Accept(*endpoint); }

    // Areas are 512-byte pieces of one registered block, and an operation on area n reports into
    // results[n]; area 3 starts at byte 1536. Do not reuse an area while its operation is pending.
    bool PostReceive(size_t area, uint32_t length)
    {
        return endpoint->Receive(&results[area], {memory.data() + area * Stride, length, registration});
    }

    // The bytes must fit one area, 512 at most, or they would run into the next one. The largest
    // message used here has 100.
    bool Send(size_t area, const std::vector<uint8_t>& bytes)
    {
        std::memcpy(memory.data() + area * Stride, bytes.data(), bytes.size());
        return endpoint->Send(&results[area], {memory.data() + area * Stride, uint32_t(bytes.size()), registration});
    }
    // Binds a window over 8 bytes of area 14 and sends its descriptor from area.
    bool SendDescriptor(size_t area)
    {
        NdMemoryWindowDescriptor descriptor{};
        // Bind fills in the descriptor, so it has to come before the copy and the send.
        if (!endpoint->Bind(&results[13], registration, *window, memory.data() + 14 * Stride, 8, &descriptor))
            return false;
        std::vector<uint8_t> bytes(20);
        std::memcpy(bytes.data(), &descriptor, 20);
        return Send(area, bytes);
    }

    // The next finished result of a posted receive in area, with what it received.
    std::optional<std::vector<uint8_t>> Received(size_t area)
    {
        bool done = peers::WaitUntil([&] {
            NdResult* finished[16];
            size_t count = queue->GetResults(finished, 16);
            // Results leave the queue when they are fetched, and one fetch can return those of
            // other areas. Keeping them in done_ lets a later call for another area find its
            // result.
            for (size_t i = 0; i < count; ++i) done_.push_back(finished[i]);
            return std::find(done_.begin(), done_.end(), &results[area]) != done_.end();
        });
        // Empty on a timeout as well as on a failed operation.
        if (!done || results[area].status != NdStatus::Success) return std::nullopt;
        auto* start = reinterpret_cast<uint8_t*>(memory.data() + area * Stride);
        return std::vector<uint8_t>(start, start + results[area].bytesTransferred);
    }

    static constexpr size_t Stride = 512;
    std::shared_ptr<NdAdapter> device;
    std::shared_ptr<NdListen> listen;
    std::shared_ptr<NdCompletionQueue> queue;
    std::shared_ptr<NdConnector> connector;
    std::shared_ptr<NdEndpoint> endpoint;
    std::shared_ptr<NdMemoryWindow> window;
    std::vector<std::byte> memory;
    uint64_t registration = 0;
    // One result per area. Entries 13 and 15 serve the bind and the window creation, and area 14
    // is the memory under the window, so messages must stay in areas 0 to 12.
    NdResult results[16];
    std::vector<NdResult*> done_;
};

// The slot format by hand: offset in little-endian order, frame-end byte, payload, three zero
// bytes. SlotMessage(0xFFFFFF00, false, {9}) gives 00 FF FF FF 00 09 00 00 00.
std::vector<uint8_t> SlotMessage(uint32_t flagOffset, bool frameEnd, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes = {uint8_t(flagOffset), uint8_t(flagOffset >> 8), uint8_t(flagOffset >> 16),
                                  uint8_t(flagOffset >> 24), uint8_t(frameEnd ? 1 : 0)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), 3, 0);
    return bytes;
}

TEST_F(NetworkDirectTransportTest, WireFormatAndHostilePeers)
{
    struct Case {
        const char* name;
        bool sendDescriptor;
        std::vector<uint8_t> message;
        bool delivered;  // the connection hands the message out before failing
    };
    // Five bytes are less than the 8 of framing, and 100 bytes arrive where the 20-byte descriptor
    // is due, so neither is delivered. A bad offset matters only when the release writes its
    // marker, so that message still comes out first.
    const Case cases[] = {
        {"well formed", true, SlotMessage(0, true, {1, 2, 3}), true},
        {"shorter than the framing", true, {1, 2, 3, 4, 5}, false},
        {"no descriptor first", false, std::vector<uint8_t>(100, 7), false},
        {"marker outside the window", true, SlotMessage(0xFFFFFF00u, false, {9}), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RawPeer peer(*provider);
        // Both receives are posted before the connection is accepted, so they are ready for the
        // client's first sends. They are used in posting order: descriptor into area 0, message
        // into area 1.
        ASSERT_TRUE(peer.PostReceive(0, 20));
        ASSERT_TRUE(peer.PostReceive(1, RawPeer::Stride));
        std::thread acceptor([&] { EXPECT_TRUE(peer.Accept()); });
        client.reset(clientAdapter->Connect("127.0.0.1", Port));
        acceptor.join();
        ASSERT_TRUE(client);

        // The client's wire: its 20-byte descriptor of a window over its two flags, then the slot format.
        ASSERT_TRUE(SendBytes(*client, {0xAB, 0xCD}, true));
        std::optional<std::vector<uint8_t>> descriptor = peer.Received(0);
        ASSERT_TRUE(descriptor);
        ASSERT_EQ(descriptor->size(), 20u);
        uint64_t windowLength = 0;
        // The window length sits in bytes 8 to 15 of the descriptor; two flags of 4 bytes make 8.
        std::memcpy(&windowLength, descriptor->data() + 8, 8);
        EXPECT_EQ(windowLength, 8u);
        std::optional<std::vector<uint8_t>> message = peer.Received(1);
        ASSERT_TRUE(message);
        EXPECT_EQ(*message, SlotMessage(0, true, {0xAB, 0xCD}));

        if (test.sendDescriptor) {
            ASSERT_TRUE(peer.SendDescriptor(2));
        }
        ASSERT_TRUE(peer.Send(3, test.message));
        ReceptionBuffer* buffer = client->Receive(true, nullptr);
        EXPECT_EQ(buffer != nullptr, test.delivered);
        if (buffer) {
            EXPECT_EQ(Contents(buffer), std::vector<uint8_t>(test.message.begin() + 5, test.message.end() - 3));
            client->ReleaseReceptionBuffer(buffer);
        }
        bool wellFormed = std::string(test.name) == "well formed";
        // Receive runs first because it collects finished results, among them a marker write that
        // failed, and IsConnected then reports the outcome.
        EXPECT_EQ(client->Receive(false, nullptr) == nullptr && client->IsConnected(), wellFormed);
        client.reset();
    }
}

}  // namespace
