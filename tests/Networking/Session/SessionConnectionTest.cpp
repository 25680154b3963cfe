// The session layer over an in-memory connection: the message a send produces, read back with the peers' own
// decoder; sends that must not happen or cannot fit; the recording file; and the listener thread's hand-over.

#include "Networking/Session/SessionConnection.h"
#include "Common/Utility/Json.h"
#include "Networking/Session/CaptureConnection.h"
#include "Networking/Session/CommandRecordingFile.h"
#include "Networking/Session/MessageBoxCloser.h"
#include "Networking/Session/SessionListener.h"
#include "Peers/ScriptedRenderer.h"
#include "Support/Scratch.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

namespace {

using tests::Bytes;
using tests::CaptureAdapter;
using tests::CaptureConnection;
using tevra::SessionConnection;

Bytes Pattern(size_t size, bool compressible)
{
    Bytes bytes(size);
    std::mt19937 random(7);
    for (size_t i = 0; i < size; ++i) bytes[i] = compressible ? uint8_t(i / 64) : uint8_t(random());
    return bytes;
}

TEST(SessionConnection, ASendIsOneHeaderAndOneLz4Block)
{
    CaptureAdapter adapter;
    auto* connection = new CaptureConnection(&adapter);
    SessionConnection session(connection);
    Bytes body = Pattern(100000, true);
    DWORD tick = GetTickCount();
    ASSERT_TRUE(session.Send(body.data(), body.size(), true));
    ASSERT_TRUE(session.Send(body.data(), 64, false));
    auto sent = connection->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].frameEnd);
    EXPECT_FALSE(sent[1].frameEnd);
    auto message = peers::DecodeSessionMessage(sent[0].message);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->body, body);
    EXPECT_LT(sent[0].message.size(), body.size() / 4);
    EXPECT_LE(message->tick - tick, 1000u);
    EXPECT_GT(message->timeBefore, 0.0);
    EXPECT_GE(message->timeAfter, message->timeBefore);
    EXPECT_EQ(peers::DecodeSessionMessage(sent[1].message)->body, Bytes(body.begin(), body.begin() + 64));
}

TEST(SessionConnection, PlaybackOnlySendsNothingAndSucceeds)
{
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    tevra::SetBoolProperty("Cloud.Session.PlaybackOnly", true);
    CaptureAdapter adapter;
    auto* connection = new CaptureConnection(&adapter);
    SessionConnection session(connection);
    Bytes body = Pattern(1000, true);
    EXPECT_TRUE(session.Send(body.data(), body.size(), true));
    EXPECT_TRUE(connection->Sent().empty());
}

// The body is compressed into whatever the transport hands out: a message fails only when it does not fit.
TEST(SessionConnection, ABodyThatDoesNotFitTheTransmissionBufferFails)
{
    struct Case {
        const char* name;
        size_t slot;
        size_t size;
        bool compressible;
        bool sent;
    } cases[] = {
        {"incompressible in a small slot", 64, 100, false, false},
        {"slot smaller than a header", 16, 10, true, false},
        {"16 MiB of runs in an 8 MiB slot", 0x800000, 16u << 20, true, true},
        {"8 MiB of noise in an 8 MiB slot", 0x800000, 8u << 20, false, false},
    };
    for (const Case& c : cases) {
        CaptureAdapter adapter;
        auto* connection = new CaptureConnection(&adapter);
        SessionConnection session(connection);
        connection->LimitTransmission(c.slot);
        Bytes body = Pattern(c.size, c.compressible);
        EXPECT_EQ(session.Send(body.data(), body.size(), false), c.sent) << c.name;
        EXPECT_EQ(connection->Sent().size(), c.sent ? 1u : 0u) << c.name;
    }
}

TEST(SessionConnection, WithoutAConnectionOrOnceBrokenNothingIsSentOrReceived)
{
    SessionConnection none(nullptr);
    EXPECT_FALSE(none.Send("x", 1, false));
    EXPECT_FALSE(none.IsConnected());

    CaptureAdapter adapter;
    auto* connection = new CaptureConnection(&adapter);
    SessionConnection session(connection);
    EXPECT_TRUE(session.IsConnected());
    session.MarkBroken();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_FALSE(session.Send("x", 1, false));
    connection->Queue(peers::EncodeSessionMessage(peers::HandshakeBlock({})));
    uint8_t block[64];
    uint64_t size = 0;
    bool stillConnected = true;
    EXPECT_FALSE(session.Receive(block, sizeof(block), &size, false, &stillConnected, nullptr, nullptr));
    EXPECT_FALSE(stillConnected);
    EXPECT_TRUE(connection->Sent().empty());
}

TEST(CommandRecordingFile, RecordsParseToTheEndAndTheRecordPastTheLimitIsTheLast)
{
    std::filesystem::path path = tests::ScratchDir() / "recording.bin";
    tevra::CommandRecordingFile file;
    ASSERT_TRUE(file.Open("  \t" + path.string() + " \t", 1 << 20));
    Bytes first = Pattern(400000, false), second = Pattern(700000, false), third = Pattern(10, false);
    tests::MessageBoxCloser closer(L"Cloud Command Recording");
    file.Append(true, first.data(), first.size());
    file.Append(false, second.data(), second.size());  // passes 1 MiB: whole, then the box
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(closer.closed.load(), 1);
    file.Append(true, third.data(), third.size());
    file.Close();

    auto records = peers::ParseRecording(peers::ReadFileBytes(path.string()));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2u);
    EXPECT_TRUE((*records)[0].frameEnd);
    EXPECT_EQ((*records)[0].message, first);
    EXPECT_FALSE((*records)[1].frameEnd);
    EXPECT_EQ((*records)[1].message, second);
}

TEST(CommandRecordingFile, AnExistingFileIsLeftUntouched)
{
    std::filesystem::path path = tests::ScratchDir() / "existing.bin";
    tests::WriteText(path, "keep me");
    tevra::CommandRecordingFile file;
    EXPECT_FALSE(file.Open(path.string(), 0));
    file.Append(false, "abc", 3);
    EXPECT_EQ(tests::ReadText(path), "keep me");
    EXPECT_FALSE(file.Open("   ", 0));
}

// A listener that hands out the connections a test queues, then blocks until closed.
class QueueListener : public CloudTransportLayer::NetworkConnectionListener {
public:
    explicit QueueListener(CloudTransportLayer::NetworkAdapter* adapter) : adapter(adapter) {}
    void Add(CloudTransportLayer::NetworkConnection* connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queued.push_back(connection);
        changed.notify_all();
    }
    CloudTransportLayer::NetworkConnection* Accept() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return closed || !queued.empty(); });
        if (queued.empty()) return nullptr;
        auto* connection = queued.front();
        queued.pop_front();
        return connection;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        changed.notify_all();
    }
    CloudTransportLayer::NetworkAdapter* GetAdapter() override { return adapter; }

private:
    CloudTransportLayer::NetworkAdapter* adapter;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<CloudTransportLayer::NetworkConnection*> queued;
    bool closed = false;
};

class ListeningAdapter : public CaptureAdapter {
public:
    CloudTransportLayer::NetworkConnectionListener* Listen(uint16_t) override { return &listener; }
    QueueListener listener{this};
};

class TrackedConnection : public CaptureConnection {
public:
    TrackedConnection(CaptureAdapter* adapter, std::atomic<int>& destroyed)
        : CaptureConnection(adapter), destroyed(destroyed)
    {
    }
    ~TrackedConnection() override { ++destroyed; }

private:
    std::atomic<int>& destroyed;
};

// Keeps the first session and refuses the rest.
class FirstOnly : public CloudSessionLayer::EventListener {
public:
    bool OnSession(std::unique_ptr<SessionConnection>& session) override
    {
        ++offered;
        if (kept) return false;
        kept = std::move(session);
        return true;
    }
    std::atomic<int> offered{0};
    std::unique_ptr<SessionConnection> kept;
};

TEST(SessionListener, HandsOnAcceptedSessionsAndDestroysRefusedOnesWithoutTheAdapter)
{
    ListeningAdapter adapter;
    FirstOnly renderer;
    std::atomic<int> destroyed{0};
    {
        tevra::SessionListener listener(&adapter, &renderer);
        listener.Start();
        ASSERT_TRUE(listener.IsRunning());
        adapter.listener.Add(new TrackedConnection(&adapter, destroyed));
        adapter.listener.Add(new TrackedConnection(&adapter, destroyed));
        ASSERT_TRUE(peers::WaitUntil([&] { return renderer.offered.load() == 2; }, std::chrono::seconds(10)));
        ASSERT_TRUE(peers::WaitUntil([&] { return destroyed.load() == 1; }, std::chrono::seconds(10)));
        ASSERT_TRUE(renderer.kept);
        EXPECT_EQ(renderer.kept->GetAdapter(), &adapter);
        EXPECT_TRUE(renderer.kept->IsConnected());
    }
    // The listener is gone, its thread with it; the adapter still works.
    EXPECT_EQ(adapter.GetName(), "Capture");
    renderer.kept.reset();
    EXPECT_EQ(destroyed.load(), 2);
}

}  // namespace
