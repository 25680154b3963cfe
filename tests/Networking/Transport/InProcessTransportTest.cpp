#include "Common/Utility/Json.h"
#include "Networking/Transport/AdapterFactory.h"
#include "Networking/Transport/NetworkConnection.h"
#include "Networking/Transport/NetworkConnectionListener.h"
#include "Peers/FramePeer.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace CloudTransportLayer;
using namespace std::chrono_literals;

std::vector<uint8_t> Bytes(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 31);
    return bytes;
}

bool SendBytes(NetworkConnection& connection, const std::vector<uint8_t>& bytes, bool frameEnd)
{
    TransmissionBuffer* buffer = connection.AllocateTransmissionBuffer(bytes.size(), true);
    if (!buffer) return false;
    uint64_t capacity = 0;
    void* data = buffer->GetData(&capacity);
    if (capacity != bytes.size()) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    return connection.Send(buffer, bytes.size(), frameEnd);
}

std::vector<uint8_t> Contents(ReceptionBuffer* buffer)
{
    uint64_t size = 0;
    auto* data = static_cast<const uint8_t*>(buffer->GetData(&size));
    return std::vector<uint8_t>(data, data + size);
}

class InProcessTransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
        adapter.reset(CreateInProcessAdapter());
        ASSERT_TRUE(adapter);
    }
    void TearDown() override { tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>()); }

    // A pair: the client end from Connect and the server end from the listener.
    void MakePair()
    {
        client.reset(adapter->Connect(nullptr, 0));
        ASSERT_TRUE(client);
        server.reset(adapter->Listen(0)->Accept());
        ASSERT_TRUE(server);
    }

    std::unique_ptr<NetworkAdapter> adapter;
    std::unique_ptr<NetworkConnection> client;
    std::unique_ptr<NetworkConnection> server;
};

TEST_F(InProcessTransportTest, AdapterNamesItselfAndOffersOneListener)
{
    EXPECT_EQ(adapter->GetName(), "KVT");
    EXPECT_EQ(adapter->GetMaxTransmissionSize(), 1400u);
    EXPECT_EQ(adapter->GetMaxReceptionSize(), 1400u);
    EXPECT_FALSE(adapter->IsSendDisabled());
    NetworkConnectionListener* listener = adapter->Listen(1);
    EXPECT_EQ(adapter->Listen(2), listener);
    EXPECT_EQ(listener->GetAdapter(), adapter.get());
}

TEST_F(InProcessTransportTest, PairsAreAcceptedInTheOrderOfTheirCreationAndStayApart)
{
    std::unique_ptr<NetworkConnection> first(adapter->Connect("ignored", 1));
    std::unique_ptr<NetworkConnection> second(adapter->Connect("ignored", 2));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(SendBytes(*first, Bytes(10, 1), false));
    ASSERT_TRUE(SendBytes(*second, Bytes(20, 2), false));
    std::unique_ptr<NetworkConnection> firstServer(adapter->Listen(0)->Accept());
    std::unique_ptr<NetworkConnection> secondServer(adapter->Listen(0)->Accept());
    ASSERT_TRUE(firstServer && secondServer);
    EXPECT_EQ(firstServer->GetAdapter(), adapter.get());

    ReceptionBuffer* buffer = firstServer->Receive(false, nullptr);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(Contents(buffer), Bytes(10, 1));
    firstServer->ReleaseReceptionBuffer(buffer);
    EXPECT_EQ(firstServer->Receive(false, nullptr), nullptr);
    buffer = secondServer->Receive(false, nullptr);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(Contents(buffer), Bytes(20, 2));
    secondServer->ReleaseReceptionBuffer(buffer);

    first.reset();
    EXPECT_FALSE(firstServer->IsConnected());
    EXPECT_TRUE(secondServer->IsConnected());
}

TEST_F(InProcessTransportTest, MessagesOfAnySizeTravelWholeAndTheirArraysComeBackForReuse)
{
    MakePair();
    EXPECT_EQ(server->Receive(false, nullptr), nullptr);

    for (size_t size : {size_t{1}, size_t{1400}, size_t{1401}, size_t{100000}}) {
        ASSERT_TRUE(SendBytes(*client, Bytes(size, uint8_t(size)), size != 1400));
        bool frameEnd = false;
        ReceptionBuffer* buffer = server->Receive(true, &frameEnd);
        ASSERT_TRUE(buffer) << size;
        EXPECT_EQ(frameEnd, size != 1400);
        EXPECT_EQ(Contents(buffer), Bytes(size, uint8_t(size)));
        // Received and not yet released: the same buffer and message again.
        bool again = !frameEnd;
        EXPECT_EQ(server->Receive(false, &again), buffer);
        EXPECT_EQ(again, frameEnd);
        EXPECT_TRUE(server->ReleaseReceptionBuffer(buffer));
    }

    // The server's last array went back to the client, whose next buffer reuses it with its old contents.
    TransmissionBuffer* reused = client->AllocateTransmissionBuffer(8, true);
    ASSERT_TRUE(reused);
    uint64_t capacity = 0;
    auto* data = static_cast<const uint8_t*>(reused->GetData(&capacity));
    EXPECT_EQ(capacity, 8u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 8), Bytes(8, uint8_t(100000)));
    // Allocating again before the send gives the same buffer, resized.
    EXPECT_EQ(client->AllocateTransmissionBuffer(16, true), reused);
    EXPECT_FALSE(client->Send(reused, 17, false));
    EXPECT_FALSE(client->Send(reused, 4, false));  // nothing allocated any more

    ASSERT_TRUE(SendBytes(*server, Bytes(300, 9), true));
    ReceptionBuffer* reply = client->Receive(true, nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Contents(reply), Bytes(300, 9));
    client->ReleaseReceptionBuffer(reply);
}

TEST_F(InProcessTransportTest, CreditsFollowMaxRenderingFramesAndEachPingGivesThePeerOne)
{
    for (int frames : {3, 0}) {
        SCOPED_TRACE(frames);
        tevra::SetIntProperty("Cloud.Local.MaxRenderingFrames", frames);
        MakePair();
        for (int i = 0; i < frames; ++i) client->WaitForSendCredit();
        std::atomic<bool> waited{false};
        std::thread game([&] {
            client->WaitForSendCredit();
            waited = true;
        });
        EXPECT_FALSE(peers::WaitUntil([&] { return waited.load(); }, 100ms));
        EXPECT_TRUE(server->SendPing());
        EXPECT_TRUE(peers::WaitUntil([&] { return waited.load(); }));
        game.join();
    }
}

TEST_F(InProcessTransportTest, DestroyingOneEndWakesTheOtherInEveryWaitWithoutACrash)
{
    tevra::SetIntProperty("Cloud.Local.MaxRenderingFrames", 0);
    MakePair();
    ASSERT_TRUE(SendBytes(*server, Bytes(50, 3), false));
    ReceptionBuffer* held = client->Receive(true, nullptr);
    ASSERT_TRUE(held);
    client->ReleaseReceptionBuffer(held);

    std::atomic<int> woken{0};
    std::atomic<bool> received{true};
    std::thread receiver([&] {
        received = client->Receive(true, nullptr) != nullptr;
        ++woken;
    });
    std::thread game([&] {
        client->WaitForSendCredit();
        ++woken;
    });
    std::thread sender([&] {
        for (int i = 0; SendBytes(*client, Bytes(1344, uint8_t(i)), i % 8 == 0); ++i) {}
        ++woken;
    });
    EXPECT_FALSE(peers::WaitUntil([&] { return woken.load() > 0; }, 100ms));
    server.reset();
    EXPECT_TRUE(peers::WaitUntil([&] { return woken.load() == 3; }, 30s));
    receiver.join();
    game.join();
    sender.join();
    EXPECT_FALSE(received);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->SendPing());
    EXPECT_FALSE(SendBytes(*client, Bytes(10, 4), true));
    client->WaitForSendCredit();  // later waits end at once too
    EXPECT_EQ(client->Receive(false, nullptr), nullptr);
}

TEST_F(InProcessTransportTest, BothEndsSendingAndReceivingAtOnceLoseNothing)
{
    MakePair();
    constexpr int Messages = 20000;
    auto pump = [](NetworkConnection& own, uint8_t seed, uint8_t peerSeed, bool& intact) {
        int received = 0;
        for (int sent = 0; sent < Messages || received < Messages;) {
            if (sent < Messages && SendBytes(own, Bytes(size_t(1 + sent % 1500), uint8_t(seed + sent)), false)) ++sent;
            while (received < Messages) {
                ReceptionBuffer* buffer = own.Receive(sent == Messages, nullptr);
                if (!buffer) break;
                intact = intact && Contents(buffer) == Bytes(size_t(1 + received % 1500), uint8_t(peerSeed + received));
                own.ReleaseReceptionBuffer(buffer);
                ++received;
            }
        }
    };
    bool clientIntact = true;
    bool serverIntact = true;
    std::thread clientThread([&] { pump(*client, 10, 11, clientIntact); });
    std::thread serverThread([&] { pump(*server, 11, 10, serverIntact); });
    clientThread.join();
    serverThread.join();
    EXPECT_TRUE(clientIntact);
    EXPECT_TRUE(serverIntact);
}

TEST_F(InProcessTransportTest, ClosingTheListenerWakesABlockedAcceptAndEndsPairing)
{
    NetworkConnection* late = reinterpret_cast<NetworkConnection*>(1);
    std::atomic<bool> returned{false};
    std::thread acceptor([&] {
        late = adapter->Listen(0)->Accept();
        returned = true;
    });
    EXPECT_FALSE(peers::WaitUntil([&] { return returned.load(); }, 100ms));
    adapter->Listen(0)->Close();
    EXPECT_TRUE(peers::WaitUntil([&] { return returned.load(); }));
    acceptor.join();
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(adapter->Listen(0)->Accept(), nullptr);
    EXPECT_EQ(adapter->Connect(nullptr, 0), nullptr);
}

TEST_F(InProcessTransportTest, DestroyingTheAdapterDeletesServerEndsNobodyAcceptedAndWakesTheirClients)
{
    MakePair();
    std::unique_ptr<NetworkConnection> waiting(adapter->Connect(nullptr, 0));
    ASSERT_TRUE(waiting);
    std::atomic<bool> returned{false};
    std::thread receiver([&] {
        EXPECT_EQ(waiting->Receive(true, nullptr), nullptr);
        returned = true;
    });
    EXPECT_FALSE(peers::WaitUntil([&] { return returned.load(); }, 100ms));
    adapter.reset();
    EXPECT_TRUE(peers::WaitUntil([&] { return returned.load(); }));
    receiver.join();
    EXPECT_FALSE(waiting->IsConnected());
    // The accepted pair belongs to its ends, not to the adapter.
    EXPECT_TRUE(client->IsConnected());
    EXPECT_TRUE(server->IsConnected());
}

}  // namespace
