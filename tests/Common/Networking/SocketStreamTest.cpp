// A Socket's TCP path against a plain Winsock peer on IPv4 loopback: the send queue before and after the connection,
// group sends under contention, exact-size receives, and how a close is reported.

#include "LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using tevra::Socket;

namespace {

// A Socket that reads length-prefixed messages (a u32 count, then the text) with exact-size receives, as the launcher
// connection does; a close is recorded after the messages and closes the socket.
class FramedReader {
public:
    // Opens the socket, or leaves that to Adopt.
    explicit FramedReader(bool open = true)
    {
        socket.SetCallback(Callback, this);
        if (open) socket.Open(false);
        socket.ExpectBytes(sizeof(uint32_t));
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }

private:
    static void Callback(tevra::eSocketStatus status, void* context)
    {
        static_cast<FramedReader*>(context)->OnStatus(status);
    }

    void OnStatus(tevra::eSocketStatus status)
    {
        if (status == tevra::eSocketClosed) {
            socket.Close();
            Record("closed");
            return;
        }
        if (status != tevra::eSocketReadable) return;
        if (!awaitingBody) {
            uint32_t length = 0;
            if (socket.Read(&length, sizeof(length)) != int(sizeof(length))) return;
            if (length == 0) {
                Record("");
                socket.ExpectBytes(sizeof(length));
                return;
            }
            bodyLength = length;
            awaitingBody = true;
            socket.ExpectBytes(length);
            return;
        }
        std::string body(bodyLength, '\0');
        if (socket.Read(body.data(), body.size()) != int(body.size())) return;
        Record(body);
        awaitingBody = false;
        socket.ExpectBytes(sizeof(uint32_t));
    }

    void Record(std::string event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(std::move(event));
    }

    uint32_t bodyLength = 0;
    bool awaitingBody = false;
    std::mutex mutex;
    std::vector<std::string> events;

public:
    Socket socket;  // last, so that it goes first
};

std::string Framed(const std::string& text)
{
    uint32_t length = uint32_t(text.size());
    return std::string(reinterpret_cast<const char*>(&length), sizeof(length)) + text;
}

TEST(SocketStream, BytesSentBeforeTheConnectionIsUpArriveFirstAndInOrder)
{
    uint16_t port = 0;
    tests::PlainSocket listener = tests::ListenIPv4(port);
    tests::StatusLog log;
    Socket socket;
    socket.SetCallback(tests::StatusLog::Callback, &log);
    ASSERT_TRUE(socket.Open(false));
    // A group send while connecting must neither send nor unblock: later sends queue behind it.
    ASSERT_TRUE(socket.Send("one,", 4));
    ASSERT_TRUE(socket.SendGroup({{"two,", 4}, {"three,", 6}}));
    ASSERT_TRUE(socket.Send("four,", 5));
    ASSERT_TRUE(socket.Connect(tests::LoopbackAddress(port).c_str()));
    EXPECT_EQ(socket.State(), Socket::Opened);
    tests::PlainSocket peer = tests::Accept(listener);
    ASSERT_TRUE(peer.Valid());

    ASSERT_TRUE(tests::WaitFor([&] { return log.Count(tevra::eSocketConnected) == 1; }));
    EXPECT_EQ(socket.State(), Socket::Connected);
    ASSERT_TRUE(socket.Send("five", 4));
    EXPECT_EQ(peer.Receive(23), "one,two,three,four,five");

    char address[64];
    ASSERT_TRUE(socket.GetPeerAddress(address));
    EXPECT_STREQ(address, "[::ffff:127.0.0.1]");
    EXPECT_EQ(log.Count(tevra::eSocketConnected), 1u);
}

struct RecordHeader {
    uint32_t thread;
    uint32_t sequence;
    uint32_t length;
};

uint32_t RecordLength(uint32_t thread, uint32_t sequence)
{
    return 1 + (sequence * 7919u + thread * 104729u) % 65536u;
}

uint8_t RecordByte(uint32_t thread, uint32_t sequence, size_t i)
{
    return uint8_t(thread * 31 + sequence * 7 + i);
}

// A connected Socket and a plain peer that does not read yet, both with small system buffers, so that nearly all
// that the socket sends waits in its own queue.
struct SlowPeerPair {
    static constexpr int SmallBuffer = 16 * 1024;
    tests::PlainSocket listener;
    tests::PlainSocket peer;
    tests::StatusLog log;
    Socket socket;

    bool Connect()
    {
        uint16_t port = 0;
        listener = tests::ListenIPv4(port, SmallBuffer);
        socket.SetCallback(tests::StatusLog::Callback, &log);
        if (!socket.Open(false)) return false;
        setsockopt(socket.Handle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&SmallBuffer),
                   sizeof(SmallBuffer));
        if (!socket.Connect(tests::LoopbackAddress(port).c_str())) return false;
        peer = tests::Accept(listener);
        return peer.Valid() && tests::WaitFor([&] { return log.Count(tevra::eSocketConnected) == 1; });
    }
};

TEST(SocketStream, GroupSendsFromTwoThreadsReachASlowReaderWholeAndInOrder)
{
    SlowPeerPair pair;
    ASSERT_TRUE(pair.Connect());
    Socket& socket = pair.socket;
    tests::PlainSocket& peer = pair.peer;

    constexpr size_t BytesPerThread = 4 << 20;
    uint32_t records[2] = {};
    bool sendsOk[2] = {true, true};
    auto sender = [&](uint32_t thread) {
        std::vector<uint8_t> payload;
        size_t sent = 0;
        for (uint32_t sequence = 0; sent < BytesPerThread; ++sequence) {
            RecordHeader header{thread, sequence, RecordLength(thread, sequence)};
            payload.resize(header.length);
            for (size_t i = 0; i < payload.size(); ++i) payload[i] = RecordByte(thread, sequence, i);
            sendsOk[thread] =
                socket.SendGroup({{&header, sizeof(header)}, {payload.data(), payload.size()}}) && sendsOk[thread];
            sent += sizeof(header) + header.length;
            records[thread] = sequence + 1;
        }
    };
    std::thread first(sender, 0u);
    std::thread second(sender, 1u);
    first.join();
    second.join();
    EXPECT_TRUE(sendsOk[0] && sendsOk[1]);

    // The reader starts only now, so nearly all of the 8 MiB waits in the send queue.
    uint32_t next[2] = {};
    for (uint32_t total = records[0] + records[1], i = 0; i < total; ++i) {
        std::string head = peer.Receive(sizeof(RecordHeader));
        ASSERT_EQ(head.size(), sizeof(RecordHeader)) << "record " << i;
        RecordHeader header;
        std::memcpy(&header, head.data(), sizeof(header));
        ASSERT_LT(header.thread, 2u);
        ASSERT_EQ(header.sequence, next[header.thread]) << "thread " << header.thread;
        ASSERT_EQ(header.length, RecordLength(header.thread, header.sequence));
        std::string body = peer.Receive(header.length);
        ASSERT_EQ(body.size(), header.length);
        for (size_t b = 0; b < body.size(); ++b) {
            ASSERT_EQ(uint8_t(body[b]), RecordByte(header.thread, header.sequence, b)) << "byte " << b;
        }
        ++next[header.thread];
    }
    EXPECT_EQ(next[0], records[0]);
    EXPECT_EQ(next[1], records[1]);
}

// A connected Socket whose callback is the given function, and the plain peer.
struct ConnectedPair {
    tests::PlainSocket listener;
    tests::PlainSocket peer;
    tests::StatusLog log;
    Socket socket;

    bool Connect()
    {
        uint16_t port = 0;
        listener = tests::ListenIPv4(port);
        socket.SetCallback(tests::StatusLog::Callback, &log);
        if (!socket.Open(false) || !socket.Connect(tests::LoopbackAddress(port).c_str())) return false;
        peer = tests::Accept(listener);
        return peer.Valid() && tests::WaitFor([&] { return log.Count(tevra::eSocketConnected) == 1; });
    }

    // Bytes still waiting in the system for the socket layer to take.
    size_t PendingInput()
    {
        u_long pending = 0;
        ioctlsocket(socket.Handle(), FIONREAD, &pending);
        return pending;
    }
};

TEST(SocketStream, AnExactSizeReceiveIsReportedOnceItIsComplete)
{
    ConnectedPair pair;
    std::string delivered;
    pair.log.handler = [&](tevra::eSocketStatus status) {
        char buffer[8];
        if (status == tevra::eSocketReadable && pair.socket.Read(buffer, 8) == 8) delivered.assign(buffer, 8);
    };
    ASSERT_TRUE(pair.Connect());
    ASSERT_TRUE(pair.socket.ExpectBytes(8));
    EXPECT_FALSE(pair.socket.ExpectBytes(4)) << "a second exact-size receive while one is armed";

    ASSERT_TRUE(pair.peer.SendAll("abc"));
    // Loopback hands the bytes over within the send; once the socket layer has taken them, nothing may be reported.
    ASSERT_TRUE(tests::WaitFor([&] { return pair.PendingInput() == 0; }));
    char early[8];
    EXPECT_EQ(pair.socket.Read(early, 8), -1);
    EXPECT_EQ(pair.log.Count(tevra::eSocketReadable), 0u);

    ASSERT_TRUE(pair.peer.SendAll("defgh"));
    ASSERT_TRUE(tests::WaitFor([&] { return pair.log.Count(tevra::eSocketReadable) == 1; }));
    ASSERT_TRUE(tests::WaitFor([&] { return pair.PendingInput() == 0; }));
    EXPECT_EQ(delivered, "abcdefgh");
    EXPECT_EQ(pair.log.Count(tevra::eSocketReadable), 1u);
}

TEST(SocketStream, MessagesThatArriveInOneSegmentAreEachDelivered)
{
    uint16_t port = 0;
    tests::PlainSocket listener = tests::ListenIPv4(port);
    FramedReader reader;
    ASSERT_TRUE(reader.socket.Connect(tests::LoopbackAddress(port).c_str()));
    tests::PlainSocket peer = tests::Accept(listener);
    ASSERT_TRUE(peer.SendAll(Framed("hello") + Framed("") + Framed("abc")));
    ASSERT_TRUE(tests::WaitFor([&] { return reader.Events().size() == 3; }));
    EXPECT_EQ(reader.Events(), (std::vector<std::string>{"hello", "", "abc"}));
}

// A socket whose peer never pauses is readable at every pass; one registered after it must still be served.
TEST(SocketStream, ASocketThatIsAlwaysReadableLeavesTheOthersServed)
{
    ConnectedPair busy;  // registered first: the lowest wait slot
    ConnectedPair quiet;
    // One byte a status, so that busy is signalled again at once for as long as its peer sends; at the end whole
    // chunks, so that the peer's blocked send returns.
    std::atomic<bool> stop{false};
    busy.log.handler = [&](tevra::eSocketStatus status) {
        char buffer[65536];
        if (status == tevra::eSocketReadable) busy.socket.Read(buffer, stop ? sizeof(buffer) : 1);
    };
    std::atomic<int> quietBytes{0};
    quiet.log.handler = [&](tevra::eSocketStatus status) {
        char buffer[16];
        int got = 0;
        if (status == tevra::eSocketReadable) got = quiet.socket.Read(buffer, sizeof(buffer));
        if (got > 0) quietBytes += got;
    };
    ASSERT_TRUE(busy.Connect());
    ASSERT_TRUE(quiet.Connect());
    std::thread flood([&] {
        const std::string chunk(4096, 'b');
        while (!stop && busy.peer.SendAll(chunk)) {}
    });
    ASSERT_TRUE(tests::WaitFor([&] { return busy.PendingInput() > 65536; }));
    ASSERT_TRUE(quiet.peer.SendAll("hello"));
    EXPECT_TRUE(tests::WaitFor([&] { return quietBytes == 5; }));
    stop = true;
    flood.join();
}

// Small messages queued for a peer that does not read share blocks: they cost about their bytes, and still arrive
// whole and in order.
TEST(SocketStream, SmallQueuedMessagesCostAboutTheirBytes)
{
    SlowPeerPair pair;
    ASSERT_TRUE(pair.Connect());
    Socket& socket = pair.socket;
    tests::PlainSocket& peer = pair.peer;

    constexpr uint32_t Messages = 100000;
    for (uint32_t i = 0; i < Messages; ++i) {
        const uint32_t header[2] = {10, 8};
        const uint64_t payload = i;
        ASSERT_TRUE(socket.SendGroup({{header, sizeof(header)}, {&payload, sizeof(payload)}}));
    }
    size_t queued = 0, memory = 0;
    {
        tevra::CriticalSectionLock guard(socket.lock);
        queued = socket.QueuedBytes();
        memory = socket.QueuedMemory();
    }
    ASSERT_GT(queued, size_t(1) << 20) << "the system took nearly everything; nothing to measure";
    EXPECT_LT(double(memory), double(queued) * 1.05 + 8192) << queued << " bytes queued";

    std::string all = peer.Receive(size_t(16) * Messages);
    ASSERT_EQ(all.size(), size_t(16) * Messages);
    for (uint32_t i = 0; i < Messages; ++i) {
        uint64_t payload = 0;
        std::memcpy(&payload, all.data() + size_t(16) * i + 8, sizeof(payload));
        ASSERT_EQ(payload, i) << "message " << i;
    }
}

struct CloseCase {
    const char* name;
    size_t messageBytes;
    bool abortive;  // the peer resets the connection instead of closing it
};

class SocketClose : public testing::TestWithParam<CloseCase> {};

TEST_P(SocketClose, IsReportedOnceAfterWhatArrivedBeforeIt)
{
    const CloseCase& c = GetParam();
    // Room for the whole message in the system's buffers, so that the peer is done before anything is read.
    constexpr int LargeBuffer = 1 << 20;
    uint16_t port = 0;
    tests::PlainSocket listener = tests::ListenIPv4(port, LargeBuffer);
    tests::PlainSocket peer = tests::ConnectIPv4(port);
    ASSERT_TRUE(peer.Valid());
    setsockopt(peer.Get(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&LargeBuffer), sizeof(LargeBuffer));
    std::string message(c.messageBytes, '\0');
    for (size_t i = 0; i < message.size(); ++i) message[i] = char('a' + i % 26);
    ASSERT_TRUE(peer.SendAll(Framed(message) + Framed("last")));
    if (c.abortive) {
        linger reset{1, 0};
        setsockopt(peer.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof(reset));
    }
    peer.Reset();

    // The socket layer sees the connection only now, with the messages and the close both waiting.
    tests::PlainSocket accepted = tests::Accept(listener);
    ASSERT_TRUE(accepted.Valid());
    FramedReader reader(false);
    ASSERT_TRUE(reader.socket.Adopt(accepted.Get()));
    accepted.Release();

    ASSERT_TRUE(tests::WaitFor([&] {
        auto events = reader.Events();
        return !events.empty() && events.back() == "closed";
    }));
    std::vector<std::string> events = reader.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);
    if (!c.abortive) {
        EXPECT_EQ(events, (std::vector<std::string>{message, "last", "closed"}));
    }
    EXPECT_EQ(reader.socket.Handle(), 0u);
    EXPECT_EQ(reader.socket.State(), Socket::Idle);
}

INSTANTIATE_TEST_SUITE_P(Peers, SocketClose,
                         testing::Values(CloseCase{"SmallMessage", 10, false},
                                         CloseCase{"LargeMessage", 256 * 1024, false}, CloseCase{"Reset", 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SocketStream, ShutdownEndsTheConnectionAndTheSocketConnectsAgainAfterClose)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.Connect());
    ASSERT_TRUE(pair.socket.Shutdown());
    char byte;
    EXPECT_EQ(pair.peer.ReceiveOnce(&byte, 1, 10s), 0) << "the peer sees the end of the stream";
    ASSERT_TRUE(tests::WaitFor([&] { return pair.log.Count(tevra::eSocketClosed) == 1; }));
    size_t ticks = pair.log.Count(tevra::eSocketTick);
    ASSERT_TRUE(tests::WaitFor([&] { return pair.log.Count(tevra::eSocketTick) >= ticks + 2; }));
    EXPECT_EQ(pair.log.Count(tevra::eSocketClosed), 1u);

    pair.socket.Close();
    EXPECT_EQ(pair.socket.Handle(), 0u);
    EXPECT_EQ(pair.socket.State(), Socket::Idle);
    uint16_t port = tests::LocalPort(pair.listener.Get());
    ASSERT_TRUE(pair.socket.Open(false));
    ASSERT_TRUE(pair.socket.Connect(tests::LoopbackAddress(port).c_str()));
    tests::PlainSocket again = tests::Accept(pair.listener);
    ASSERT_TRUE(tests::WaitFor([&] { return pair.log.Count(tevra::eSocketConnected) == 2; }));
    ASSERT_TRUE(pair.socket.Send("again", 5));
    EXPECT_EQ(again.Receive(5), "again");
}

}  // namespace
