/*
 * Runs one TCP connection as two loops over a blocking socket. ReceiveLoop reads frames, queues
 * messages for Receive and handles pings and pongs itself; TransmitLoop alone writes, taking
 * frames that Transmit has queued, so frames from several threads never mix. A received ping gives
 * this side a send credit, and its pong lets the other side measure latency. One lock guards
 * inbound messages and credits, the other the outbound list. Any failure clears connected, which
 * releases all waiters for good.
 */
#include "Networking/Transport/TcpChannel.h"

#include "Common/Utility/ByteReader.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/ProcessCounters.h"
#include "Common/Utility/Timers.h"

#include <algorithm>
#include <cstring>

namespace CloudTransportLayer {
namespace {

tevra::LoggerHolder logger(L"Pellix.Networking.Transport");

// The clock reading as raw bits, so that the peer can echo it without interpreting it.
uint64_t ClockStamp()
{
    double seconds = tevra::GlobalClock::GetSeconds();
    uint64_t stamp = 0;
    std::memcpy(&stamp, &seconds, sizeof(stamp));
    return stamp;
}

}  // namespace

TcpChannel::TcpChannel(SocketHandle&& socket) : socket(std::move(socket)) {}

// Destroys what neither side consumed. It takes no lock, so both loops and all callers must have
// left by now.
TcpChannel::~TcpChannel()
{
    while (outboundHead) {
        TcpConnection::OutboundMessage* message = outboundHead;
        outboundHead = message->nextQueued;
        message->Destroy();
    }
    TcpConnection::InboundMessage* message = nullptr;
    while (inbound.Pop(message)) message->Destroy();
}

void TcpChannel::Fail()
{
    // Only the call that clears the flag goes on to wake the waiters; repeated calls are harmless.
    if (!connected.exchange(false, std::memory_order_acq_rel)) return;
    // Under the lock, so that a waiter that has just seen connected set cannot miss the wake-up.
    lock.Lock();
    lock.Unlock();
    creditChanged.WakeAll();
    messageQueued.WakeAll();
    messageTaken.WakeAll();
    // The same handshake for TransmitLoop, which waits under the other lock. As Fail takes both
    // locks and they are not recursive, it must not be called with either held.
    transmitLock.Lock();
    transmitLock.Unlock();
    frameQueued.WakeAll();
}

// Fail wakes threads that sleep on a condition variable; shutting the socket down and cancelling
// its I/O ends those blocked in recv or WSASend. The handle itself stays open until the channel is
// destroyed.
void TcpChannel::Shutdown()
{
    Fail();
    if (socket) {
        shutdown(socket.Get(), SD_BOTH);
        CancelIoEx(reinterpret_cast<HANDLE>(socket.Get()), nullptr);
    }
}

// A size of 0 succeeds without touching the socket, as for an empty message. False means an error
// or that the peer closed, possibly with part of the data already written.
bool TcpChannel::ReceiveExactly(void* destination, uint64_t size)
{
    auto* cursor = static_cast<char*>(destination);
    while (size > 0) {
        // recv takes an int length, so large reads are split: 3 GiB needs at least three rounds.
        int chunk = static_cast<int>(std::min<uint64_t>(size, 1u << 30));
        int received = recv(socket.Get(), cursor, chunk, 0);
        if (received <= 0) return false;
        cursor += received;
        size -= static_cast<uint64_t>(received);
    }
    return true;
}

void TcpChannel::ReceiveLoop()
{
    while (IsConnected()) {
        std::byte headerBytes[sizeof(TcpFrameHeader)];
        TcpFrameHeader header{};
        if (!ReceiveExactly(headerBytes, sizeof(headerBytes)) || !ReadTcpFrameHeader(headerBytes, header)) break;

        if (header.IsPing() || header.IsPong()) {
            std::byte payload[sizeof(double)];
            if (!ReceiveExactly(payload, sizeof(payload))) break;
            tevra::ByteReader reader(payload, sizeof(payload));
            if (header.IsPing()) {
                uint64_t stamp = 0;
                reader.Read(stamp);
                if (!TakePing(stamp)) break;
            } else {
                double sentSeconds = 0.0;
                reader.Read(sentSeconds);
                TakePong(sentSeconds);
            }
            continue;
        }

        // Checked before Create, so that a length read off the wire cannot ask for more memory
        // than the limit.
        if (header.size > MaxTcpMessageBytes) {
            TEVRA_LOG_ERROR(logger, L"TCP frame of %u bytes is larger than any message; closing the connection.",
                            header.size);
            break;
        }
        TcpConnection::InboundMessage* message = TcpConnection::InboundMessage::Create(header);
        if (!message) {
            TEVRA_LOG_ERROR(logger, L"No memory for a TCP message of %u bytes; closing the connection.", header.size);
            break;
        }
        // The message stays ours until QueueMessage returns true, so either failure must destroy
        // it here.
        if (!ReceiveExactly(message->Payload(), header.size) || !QueueMessage(message)) {
            message->Destroy();
            break;
        }
        tevra::AddTransportBytesReceived(sizeof(TcpFrameHeader) + uint64_t{header.size});
    }
    Fail();
}

// Waits while the queue is full. That stops the receive thread from reading, and TCP flow control
// then slows the peer. False leaves the message with the caller.
bool TcpChannel::QueueMessage(TcpConnection::InboundMessage* message)
{
    SlimLockGuard guard(lock);
    while (IsConnected() && inbound.Size() >= MaxQueuedMessages) messageTaken.Wait(lock);
    if (!IsConnected() || !inbound.Push(message)) return false;
    messageQueued.WakeOne();
    return true;
}

TcpConnection::InboundMessage* TcpChannel::Receive(bool wait)
{
    if (!IsConnected()) return nullptr;
    TcpConnection::InboundMessage* message = nullptr;
    {
        SlimLockGuard guard(lock);
        while (wait && IsConnected() && inbound.Empty()) messageQueued.Wait(lock);
        // Messages still queued when the connection has gone are dropped with it: the session is over.
        if (!IsConnected() || !inbound.Pop(message)) return nullptr;
    }
    messageTaken.WakeOne();
    return message;
}

// Turns a ping into a send credit. With 1 credit left it becomes 2 and the pong goes out now; at
// the maximum the stamp is stored, and its pong waits until WaitForSendCredit spends a credit.
// False makes ReceiveLoop end the connection.
bool TcpChannel::TakePing(uint64_t stamp)
{
    {
        SlimLockGuard guard(lock);
        // A ping beyond the two credits is set aside rather than held, so that reception goes on.
        while (IsConnected() && sendCredits == MaxSendCredits && setAsidePings.Size() >= MaxSetAsidePings)
            creditChanged.Wait(lock);
        if (!IsConnected()) return false;
        if (sendCredits == MaxSendCredits) return setAsidePings.Push(stamp);
        ++sendCredits;
    }
    creditChanged.WakeAll();
    // Sent after the lock is released, because SendPong may call Fail, which takes that lock.
    return SendPong(stamp);
}

void TcpChannel::TakePong(double sentSeconds)
{
    double now = tevra::GlobalClock::GetSeconds();
    // The stamp is our own clock's, echoed back, so the difference is a round trip. A stamp that
    // is not in the past, or is not a number, changes nothing.
    if (now > sentSeconds)
        latencySeconds.store(std::min(now - sentSeconds, MaxLatencySeconds), std::memory_order_relaxed);
}

// Takes one credit, waiting for it if need be, and returns without one when the connection goes. A
// ping set aside earlier refills it at once: 2 credits drop to 1, the stored stamp raises them to
// 2 again, and its pong is sent.
void TcpChannel::WaitForSendCredit()
{
    uint64_t stamp = 0;
    bool answerPing = false;
    {
        SlimLockGuard guard(lock);
        while (IsConnected() && sendCredits == 0) creditChanged.Wait(lock);
        if (!IsConnected()) return;
        --sendCredits;
        if (setAsidePings.Pop(stamp)) {
            ++sendCredits;
            answerPing = true;
        }
    }
    if (answerPing) {
        creditChanged.WakeAll();
        SendPong(stamp);
    }
}

// A pong that cannot be allocated fails the connection, since the peer would otherwise wait for an
// answer that never comes.
bool TcpChannel::SendPong(uint64_t stamp)
{
    TcpConnection::OutboundMessage* pong = TcpConnection::OutboundMessage::Create(sizeof(stamp));
    if (!pong) {
        Fail();
        return false;
    }
    std::memcpy(pong->Payload(), &stamp, sizeof(stamp));
    pong->header = {sizeof(stamp), TcpFramePong};
    return Transmit(pong);
}

bool TcpChannel::SendPing()
{
    if (!IsConnected()) return false;
    TcpConnection::OutboundMessage* ping = TcpConnection::OutboundMessage::Create(sizeof(uint64_t));
    if (!ping) return false;
    uint64_t stamp = ClockStamp();
    std::memcpy(ping->Payload(), &stamp, sizeof(stamp));
    ping->header = {sizeof(stamp), TcpFramePing};
    return Transmit(ping);
}

// Takes ownership of the message in every case. True means queued, not sent; a later send error
// shows only as a lost connection.
bool TcpChannel::Transmit(TcpConnection::OutboundMessage* message)
{
    {
        SlimLockGuard guard(transmitLock);
        if (IsConnected()) {
            message->nextQueued = nullptr;
            if (outboundTail)
                outboundTail->nextQueued = message;
            else
                outboundHead = message;
            outboundTail = message;
            tevra::AddTransportBytesSent(sizeof(TcpFrameHeader) + uint64_t{message->header.size});
            // Marks the message as handed over. Once the lock is released TransmitLoop may already
            // have sent and destroyed it.
            message = nullptr;
        }
    }
    if (message) {
        message->Destroy();
        return false;
    }
    frameQueued.WakeOne();
    return true;
}

void TcpChannel::TransmitLoop()
{
    for (;;) {
        TcpConnection::OutboundMessage* message = nullptr;
        {
            SlimLockGuard guard(transmitLock);
            while (IsConnected() && !outboundHead) frameQueued.Wait(transmitLock);
            if (!IsConnected()) break;
            message = outboundHead;
            outboundHead = message->nextQueued;
            // Without this the next Transmit would link its message behind one that has been
            // destroyed.
            if (!outboundHead) outboundTail = nullptr;
        }
        // Sent without the lock, so that a slow socket does not hold up threads calling Transmit.
        bool sent = SendFrame(*message);
        message->Destroy();
        if (!sent) break;
    }
    Fail();
}

bool TcpChannel::SendFrame(TcpConnection::OutboundMessage& message)
{
    WSABUF pieces[2];
    pieces[0].len = sizeof(TcpFrameHeader);
    pieces[0].buf = reinterpret_cast<char*>(&message.header);
    pieces[1].len = message.header.size;
    pieces[1].buf = reinterpret_cast<char*>(message.Payload());
    WSABUF* rest = pieces;
    DWORD count = message.header.size > 0 ? 2 : 1;
    while (count > 0) {
        DWORD sent = 0;
        // WSASend may accept part of the data. If it takes the header and 40 bytes of a 100-byte
        // payload, the loop below drops the header piece, and the payload piece then moves on by
        // 40 with 60 left.
        if (WSASend(socket.Get(), rest, count, &sent, 0, nullptr, nullptr) != 0 || sent == 0) return false;
        // A blocking send normally takes everything; a short one goes on from where it stopped.
        while (count > 0 && sent >= rest->len) {
            sent -= rest->len;
            ++rest;
            --count;
        }
        if (count > 0) {
            rest->buf += sent;
            rest->len -= sent;
        }
    }
    return true;
}

}  // namespace CloudTransportLayer
