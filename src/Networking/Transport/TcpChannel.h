#pragma once
// What a TCP connection shares with its two threads: the socket, the connected flag, the send credits and the
// queues. Each thread holds its own reference, so a thread that outlives the connection's bounded wait for it
// still finds the state alive, ends by itself and frees it.

#include "Networking/Transport/RingQueue.h"
#include "Networking/Transport/ScopedHandle.h"
#include "Networking/Transport/SlimLock.h"
#include "Networking/Transport/TcpConnection.h"

#include <atomic>
#include <cstdint>

namespace CloudTransportLayer {

class TcpChannel {
public:
    static constexpr int MaxSendCredits = 2;
    static constexpr size_t MaxQueuedMessages = 1000;
    static constexpr size_t MaxSetAsidePings = 64;
    static constexpr double MaxLatencySeconds = 30.0;

    explicit TcpChannel(SocketHandle&& socket);
    // Runs once no thread uses the channel: frees every message still queued either way.
    ~TcpChannel();
    TcpChannel(const TcpChannel&) = delete;
    TcpChannel& operator=(const TcpChannel&) = delete;

    bool IsConnected() const { return connected.load(std::memory_order_acquire); }
    // Clears connected for good and wakes every waiter.
    void Fail();
    // Fails the channel and stops the socket both ways, so that blocked receives and sends return.
    void Shutdown();

    // The two threads' bodies; each returns once the channel has failed.
    void ReceiveLoop();
    void TransmitLoop();

    TcpConnection::InboundMessage* Receive(bool wait);
    void WaitForSendCredit();
    bool SendPing();
    // Queues one frame (header and payload of message) for the transmission thread, which takes the message over.
    bool Transmit(TcpConnection::OutboundMessage* message);
    double LatencySeconds() const { return latencySeconds.load(std::memory_order_relaxed); }

private:
    bool ReceiveExactly(void* destination, uint64_t size);
    bool SendFrame(TcpConnection::OutboundMessage& message);
    bool TakePing(uint64_t stamp);
    bool SendPong(uint64_t stamp);
    void TakePong(double sentSeconds);
    bool QueueMessage(TcpConnection::InboundMessage* message);

    SocketHandle socket;
    std::atomic<bool> connected{true};
    std::atomic<double> latencySeconds{0.0};

    // Guards the credits, the pings set aside and the inbound queue.
    SlimLock lock;
    ConditionVariable creditChanged;
    ConditionVariable messageQueued;
    ConditionVariable messageTaken;
    int sendCredits = MaxSendCredits;
    // Pings that came while both credits were free: each gives its credit and its pong when the game next takes one.
    RingQueue<uint64_t> setAsidePings;
    RingQueue<TcpConnection::InboundMessage*> inbound;

    // Guards the frames waiting for the transmission thread, a list through OutboundMessage::nextQueued.
    SlimLock transmitLock;
    ConditionVariable frameQueued;
    TcpConnection::OutboundMessage* outboundHead = nullptr;
    TcpConnection::OutboundMessage* outboundTail = nullptr;
};

}  // namespace CloudTransportLayer
