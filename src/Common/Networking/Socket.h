#pragma once
// An event-driven, non-blocking TCP or UDP socket over dual-stack IPv6 Winsock, with a send queue, an exact-size
// receive and one status callback. The process's socket manager thread waits on its network events and makes every
// callback under `lock`, so a callback may use any operation here while other threads send at the same time.

#include "Common/Networking/SocketCommon.h"
#include "Common/Networking/SocketStatus.h"

#include <winsock2.h>
#include <ws2ipdef.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tevra {

class SocketManager;

class Socket : public SocketCommon {
public:
    // state: no socket, or closed.
    static constexpr uint32_t Idle = 0;
    // state: connecting, listening, just accepted, or a bound datagram socket.
    static constexpr uint32_t Opened = 1;
    // state: a stream socket after its first writable event.
    static constexpr uint32_t Connected = 2;

    // One part of a group send.
    struct Piece {
        const void* data;
        size_t length;
    };

    // Registers with the process's socket manager (starting it for the first socket); from then on the socket gets
    // the one-second tick whether or not it is open.
    Socket();
    // Unregisters (on another thread than the manager's, after the manager has let go of it), then closes.
    ~Socket() override;

    // Status callback and its context; null stops the calls.
    void SetCallback(SocketCallback function, void* context);

    // Creates the IPv6 socket (IPv4 reachable too) and watches its read, write, accept and close events. False when
    // a socket is already held or none can be created.
    bool Open(bool datagramSocket);
    // Takes a connection accepted from a listening socket (watching read, write and close) and marks it opened.
    // False, leaving the accepted socket to the caller, when this object already holds a socket.
    bool Adopt(SOCKET accepted);
    // Starts a non-blocking connect to an address text (see ParseSocketAddress; IPv4 is mapped into IPv6).
    bool Connect(const char* address);
    // Binds to "::" on the first free port of firstPort, firstPort + 1, ... (portCount ports, at least one, never
    // past 65535). A bound datagram socket is opened: its datagrams are reported readable.
    bool Bind(uint16_t firstPort, uint16_t portCount);
    // Listens with the largest backlog.
    bool Listen();

    // Sends at once while the system takes the bytes and nothing is queued; queues (a copy of) the rest, which leaves
    // on writable events. Bytes sent before the first writable event are queued. False only on a socket error.
    bool Send(const void* data, size_t length);
    // Sends the pieces as one unit: they leave in order, and no other send of any thread comes between them.
    bool SendGroup(std::initializer_list<Piece> pieces);
    // Sends what is queued; the caller holds `lock`. True when nothing is left queued.
    bool FlushSendQueue();

    // Copies from a completed exact-size receive first (-1 while one is armed but incomplete), then reads directly
    // without waiting. Returns the bytes delivered, -1 on a socket error. A datagram socket reads one datagram.
    int Read(void* buffer, size_t length);
    // Arms an exact-size receive of count bytes: the manager gathers them all before it reports the socket readable.
    // Refused while one is armed, for a datagram socket and for 0 bytes.
    bool ExpectBytes(size_t count);

    // One datagram with its sender: its size, 0 when none is waiting, -1 on an error (a datagram longer than the
    // buffer is an error, and is dropped).
    int ReceiveFrom(void* buffer, size_t length, SOCKADDR_INET& from);
    // Sends one datagram; an IPv4 address is mapped into IPv6.
    bool SendTo(const void* data, size_t length, const SOCKADDR_INET& to);

    // Shuts the connection down in both directions; the manager then reports it closed.
    bool Shutdown();
    // Closes the socket (`socket` back to 0), drops the queue, disarms the exact-size receive, state Idle. At process
    // exit it waits for the lock only a moment (a killed thread may hold it) and closes all the same.
    void Close();

    // Calls the status callback, when one is set.
    virtual void Notify(eSocketStatus status);

    // The peer's address: "[v6]" or a bare IPv4 address.
    bool GetPeerAddress(char (&out)[64]);

    // The Winsock socket, 0 when there is none (for socket options, accept and getsockname).
    SOCKET Handle() const { return socket; }
    uint32_t State() const { return state.load(std::memory_order_relaxed); }
    // Bytes queued and not yet taken by the system.
    size_t QueuedBytes() const { return queuedBytes; }
    // What the queue costs in memory: its blocks, whole, and the bookkeeping of each. Small pieces share blocks, so
    // that a stream of small messages to a peer that does not read costs little more than its bytes.
    size_t QueuedMemory() const { return queuedMemory; }
    // Bytes of the armed exact-size receive that have come so far (0 when none is armed).
    size_t ExpectedReceived() const { return expectCount ? expectReceived : 0; }
    // Sockets that can still be opened in the process before its socket thread runs out of wait slots
    // (SocketManager::OpenSlotsLeft).
    size_t OpenSlotsLeft() const;
    // The last Winsock error seen by a send, receive or flush.
    uint32_t LastError() const { return lastError; }
    bool IsDatagram() const { return datagram; }

private:
    friend class SocketManager;

    struct SendRecord {
        std::unique_ptr<std::byte[]> data;
        size_t capacity;
        size_t length;
        size_t offset;  // bytes of it already sent
        bool groupedWithNext;
    };

    void MarkOpened();
    // A fresh connection: blocked for writing until its first writable event, no close seen.
    void ResetConnection();
    void CloseLocked();
    // Close under the lock; alone (no other thread can run, but a dead one may hold the lock): the lock is tried.
    void CloseAlone(bool alone);
    bool QueueCopy(const std::byte* data, size_t length);
    // Flushes; failed tells an error from a push-back.
    bool Flush(bool& failed);
    int ReceiveDirect(std::byte* buffer, size_t length);
    // For the manager: completes as much of the armed receive as has arrived; false on an error.
    bool ReceiveExpected();
    // Bytes waiting in the system's receive buffer.
    size_t PendingInput() const;

    std::atomic<uint32_t> state{Idle};
    bool writeBlocked = true;
    bool datagram = false;
    bool corked = false;
    SOCKET socket = 0;
    HANDLE event = nullptr;
    uint32_t lastError = 0;
    SocketManager* manager = nullptr;
    std::deque<SendRecord> sendQueue;
    size_t queuedBytes = 0;
    size_t queuedMemory = 0;
    std::vector<WSABUF> sendBuffers;  // scratch for gathered sends
    SocketCallback callback = nullptr;
    void* callbackContext = nullptr;
    size_t expectCapacity = 0;
    size_t expectCount = 0;
    size_t expectReceived = 0;
    size_t expectReadOffset = 0;
    std::unique_ptr<std::byte[]> expectBuffer;
    // The peer closed or the connection broke (or Shutdown); closeReported once status closed has been given.
    bool peerClosed = false;
    bool closeReported = false;
    bool shutDown = false;
    // When the socket last became opened; with more opened sockets than one wait can take, the newest are closed.
    std::atomic<uint64_t> openedOrder{0};
};

}  // namespace tevra
