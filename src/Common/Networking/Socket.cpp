/*
 * Wraps one non-blocking Winsock socket, TCP or UDP, whose network events signal an event object
 * that a shared SocketManager knows through registration. Open or Adopt supplies the handle;
 * Connect, Bind or Listen then puts it to use, and Close makes the object ready for another Open.
 * Stream data goes straight to the system until that pushes back, and the remainder is copied into
 * sendQueue, which Flush empties in order. Input is read directly or, after ExpectBytes, gathered
 * in a buffer until a whole block is there. One re-entrant lock guards this state; the private
 * helpers rely on their caller to hold it.
 */
#include "Common/Networking/Socket.h"

#include "Common/Networking/ParseSocketAddress.h"
#include "Common/Networking/SocketManager.h"
#include "Common/Utility/ProcessExit.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace tevra {
namespace {

// The largest piece handed to one Winsock call; larger ones go in several.
constexpr size_t MaxChunk = size_t(1) << 30;
// Whole groups are gathered into one send until it holds this many buffers.
constexpr size_t MaxGather = 64;
// Queued pieces smaller than this share blocks of this size.
constexpr size_t SharedBlockBytes = 4096;
// What a queued block costs besides its bytes: its record and the heap's own header, about.
constexpr size_t BlockOverheadBytes = 64;

// Shared by all sockets of the process; the atomic increment gives each opening its own rising
// number, starting at 1.
std::atomic<uint64_t> OpenedCount{0};

}  // namespace

Socket::Socket()
{
    manager = SocketManager::AddUser();
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Registered last, when the event exists, so the manager does not meet a half-built socket.
    manager->Register(this);
}

Socket::~Socket()
{
    // Comes first, so the manager lets go of this object before its handle and event disappear.
    // RemoveUser comes last, because manager is still used in between.
    manager->Unregister(this);
    CloseAlone(ProcessIsExiting() || manager->ThreadDead());
    if (event) CloseHandle(event);
    SocketManager::RemoveUser();
}

size_t Socket::OpenSlotsLeft() const
{
    return manager->OpenSlotsLeft();
}

void Socket::SetCallback(SocketCallback function, void* context)
{
    // Function and context change together under the lock, so a caller that holds it cannot pair a
    // new function with an old context.
    CriticalSectionLock guard(lock);
    callback = function;
    callbackContext = context;
}

// For a stream this happens when the connection attempt starts, not when it succeeds; a datagram
// socket gets here through Bind, a listener through Listen.
void Socket::MarkOpened()
{
    openedOrder.store(++OpenedCount, std::memory_order_relaxed);
    state.store(Opened, std::memory_order_relaxed);
}

void Socket::ResetConnection()
{
    // A new connection counts as blocked until it is reported writable, so bytes sent before that
    // are queued and not refused by the system.
    writeBlocked = true;
    lastError = 0;
    peerClosed = false;
    closeReported = false;
    shutDown = false;
}

bool Socket::Open(bool datagramSocket)
{
    CriticalSectionLock guard(lock);
    if (socket != 0) {
        lastError = WSAEISCONN;
        return false;
    }
    SOCKET created =
        ::socket(AF_INET6, datagramSocket ? SOCK_DGRAM : SOCK_STREAM, datagramSocket ? IPPROTO_UDP : IPPROTO_TCP);
    if (created == INVALID_SOCKET) {
        lastError = WSAGetLastError();
        return false;
    }
    // Turning this off lets the IPv6 socket reach IPv4 peers through mapped addresses, which
    // Connect and SendTo rely on.
    DWORD v6Only = 0;
    setsockopt(created, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only), sizeof(v6Only));
    // This call also makes the socket non-blocking, which the WSAEWOULDBLOCK branches in this
    // class depend on.
    if (WSAEventSelect(created, event, FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE) != 0) {
        lastError = WSAGetLastError();
        closesocket(created);
        return false;
    }
    // Stored after the last step that can fail, so a failed Open leaves the object without a
    // handle and free for another try.
    socket = created;
    datagram = datagramSocket;
    ResetConnection();
    return true;
}

// Takes ownership on success alone; after false the caller still has to close the accepted socket.
bool Socket::Adopt(SOCKET accepted)
{
    CriticalSectionLock guard(lock);
    if (socket != 0 || accepted == 0 || accepted == INVALID_SOCKET) {
        lastError = socket != 0 ? WSAEISCONN : WSAENOTSOCK;
        return false;
    }
    // An accepted socket starts with its listener's event; it must signal ours.
    if (WSAEventSelect(accepted, event, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        lastError = WSAGetLastError();
        return false;
    }
    socket = accepted;
    datagram = false;
    ResetConnection();
    MarkOpened();
    return true;
}

// True means that the attempt has begun, not that the peer has answered.
bool Socket::Connect(const char* address)
{
    CriticalSectionLock guard(lock);
    SOCKADDR_INET target;
    if (!ParseSocketAddress(address, target, true)) {
        lastError = WSAEINVAL;
        return false;
    }
    int length = target.si_family == AF_INET ? sizeof(target.Ipv4) : sizeof(target.Ipv6);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), length) != 0) {
        int error = WSAGetLastError();
        // The normal answer of a non-blocking connect that is still under way.
        if (error != WSAEWOULDBLOCK) {
            lastError = error;
            return false;
        }
    }
    // A datagram socket just gets its default peer here.
    if (!datagram) MarkOpened();
    return true;
}

bool Socket::Bind(uint16_t firstPort, uint16_t portCount)
{
    CriticalSectionLock guard(lock);
    if (socket == 0) {
        lastError = WSAENOTSOCK;
        return false;
    }
    // A count of 0 is taken as one try.
    unsigned tries = std::max<unsigned>(portCount, 1);
    for (unsigned i = 0; i < tries; ++i) {
        unsigned port = unsigned(firstPort) + i;
        // port is wider than 16 bits, so it passes 65535 without wrapping to 0: from 65534 with a
        // count of 5, two ports are tried and the loop ends at 65536.
        if (port > 65535) break;
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(static_cast<u_short>(port));
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) == 0) {
            // A stream socket is not open yet at this point; it still needs Listen or Connect.
            if (datagram) MarkOpened();
            return true;
        }
        lastError = WSAGetLastError();
    }
    return false;
}

bool Socket::Listen()
{
    CriticalSectionLock guard(lock);
    if (::listen(socket, 0x7FFFFFFF) != 0) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            lastError = error;
            return false;
        }
    }
    MarkOpened();
    return true;
}

// Appends bytes to the send queue. A first piece of 100 bytes gets a 4096-byte block; a next one
// of 200 fits in the 3996 left and makes the length 300. A piece of 5000 bytes gets a block of
// exactly its size.
bool Socket::QueueCopy(const std::byte* data, size_t length)
{
    // Into the room left in the last block: its bytes stay in order, and what follows them comes right after.
    if (!sendQueue.empty()) {
        SendRecord& last = sendQueue.back();
        if (last.capacity - last.length >= length) {
            std::memcpy(last.data.get() + last.length, data, length);
            last.length += length;
            // The block now ends with this piece, so the piece decides whether the block belongs
            // with what follows. queuedMemory stays, as the whole block was counted when it was
            // made.
            last.groupedWithNext = corked;
            queuedBytes += length;
            return true;
        }
    }
    try {
        size_t capacity = std::max(length, SharedBlockBytes);
        auto copy = std::make_unique_for_overwrite<std::byte[]>(capacity);
        std::memcpy(copy.get(), data, length);
        sendQueue.push_back(SendRecord{std::move(copy), capacity, length, 0, corked});
        // The counters change after push_back, so a failed allocation leaves them matching the
        // queue.
        queuedBytes += length;
        queuedMemory += capacity + BlockOverheadBytes;
        return true;
    } catch (const std::bad_alloc&) {
        lastError = WSAENOBUFS;
        return false;
    }
}

// True means that the bytes were sent or queued, not that the peer has them. After either, the
// caller may reuse its buffer.
bool Socket::Send(const void* data, size_t length)
{
    CriticalSectionLock guard(lock);
    if (length == 0) return true;
    if (!data) {
        lastError = WSAEFAULT;
        return false;
    }
    const auto* rest = static_cast<const std::byte*>(data);
    size_t left = length;
    // Once anything is queued, everything queues behind it, so bytes never overtake each other.
    if (!writeBlocked && !corked && sendQueue.empty()) {
        while (left > 0) {
            // The system may accept part of a piece, so the loop goes on from the first byte it
            // left.
            int sent = ::send(socket, reinterpret_cast<const char*>(rest), int(std::min(left, MaxChunk)), 0);
            if (sent == SOCKET_ERROR) {
                int error = WSAGetLastError();
                if (error != WSAEWOULDBLOCK) {
                    lastError = error;
                    return false;
                }
                writeBlocked = true;
                break;
            }
            rest += sent;
            left -= size_t(sent);
        }
        if (left == 0) return true;
    }
    // Only the unsent tail is copied: if the system took 600 of 1000 bytes, 400 are queued.
    return QueueCopy(rest, left);
}

// Sends several pieces as one unit, which Flush later hands over without splitting it between
// gathers where it can. corked makes Send and QueueCopy mark the records as belonging together.
bool Socket::SendGroup(std::initializer_list<Piece> pieces)
{
    CriticalSectionLock guard(lock);
    bool direct = !writeBlocked && !corked && sendQueue.empty();
    // Checks each piece before the first byte goes out, so a null piece does not leave half a
    // group on the wire.
    for (const Piece& piece : pieces) {
        if (piece.length && !piece.data) {
            lastError = WSAEFAULT;
            return false;
        }
        direct = direct && piece.length <= MaxChunk;
    }
    bool ok = true;
    if (direct) {
        // One gathered send straight from the caller's pieces; only what the system leaves is copied.
        sendBuffers.clear();
        for (const Piece& piece : pieces) {
            if (piece.length)
                sendBuffers.push_back({ULONG(piece.length), static_cast<CHAR*>(const_cast<void*>(piece.data))});
        }
        if (sendBuffers.empty()) return true;
        DWORD sent = 0;
        if (WSASend(socket, sendBuffers.data(), DWORD(sendBuffers.size()), &sent, 0, nullptr, nullptr) != 0) {
            int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                lastError = error;
                return false;
            }
            writeBlocked = true;
            sent = 0;
        }
        // Finds where the system stopped: with pieces of 10 and 20 bytes and 15 sent, the first
        // uses up 10, and the second is queued from its byte 5 on, 15 bytes in all.
        size_t skip = sent;
        corked = true;
        for (const Piece& piece : pieces) {
            if (skip >= piece.length) {
                skip -= piece.length;
                continue;
            }
            ok = QueueCopy(static_cast<const std::byte*>(piece.data) + skip, piece.length - skip) && ok;
            skip = 0;
        }
        corked = false;
    } else {
        corked = true;
        // While corked, Send goes straight to the queue, behind whatever is already waiting.
        for (const Piece& piece : pieces) ok = Send(piece.data, piece.length) && ok;
        corked = false;
    }
    // The last record closes the group; otherwise the next, unrelated send would count as part of
    // it.
    if (!sendQueue.empty()) sendQueue.back().groupedWithNext = false;
    bool failed = false;
    Flush(failed);
    // Bytes that remain queued are no failure, so Flush reports a real error through failed and
    // its return value is ignored.
    return ok && !failed;
}

bool Socket::FlushSendQueue()
{
    CriticalSectionLock guard(lock);
    bool failed = false;
    return Flush(failed);
}

// Sends queued records until the queue is empty and then returns true. False means that bytes
// remain, and failed tells whether an error or mere pushback is the cause.
bool Socket::Flush(bool& failed)
{
    failed = false;
    if (sendQueue.empty()) return true;
    // Until the next writable event the system would only push back.
    if (writeBlocked) return false;
    while (!sendQueue.empty()) {
        sendBuffers.clear();
        for (const SendRecord& record : sendQueue) {
            size_t left = record.length - record.offset;
            sendBuffers.push_back(
                {ULONG(std::min(left, MaxChunk)), reinterpret_cast<CHAR*>(record.data.get() + record.offset)});
            // A piece cut at the chunk size ends the gather, so that what follows it cannot go out before its rest.
            if (left > MaxChunk) break;
            // The limit applies at the end of a group, so a group of 70 records still goes out in
            // one call.
            if (!record.groupedWithNext && sendBuffers.size() >= MaxGather) break;
        }
        DWORD sent = 0;
        if (WSASend(socket, sendBuffers.data(), DWORD(sendBuffers.size()), &sent, 0, nullptr, nullptr) != 0) {
            int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                writeBlocked = true;
            } else {
                lastError = error;
                failed = true;
            }
            return false;
        }
        // Without progress the loop would spin, so it leaves the rest for a later flush.
        if (sent == 0) return false;
        size_t consumed = sent;
        queuedBytes -= std::min<size_t>(sent, queuedBytes);
        // Removes what was sent: with 100 and 50 bytes left in two records and 120 sent, the first
        // is dropped and the second moves its offset on by 20.
        while (consumed > 0 && !sendQueue.empty()) {
            SendRecord& front = sendQueue.front();
            size_t left = front.length - front.offset;
            if (consumed < left) {
                front.offset += consumed;
                break;
            }
            consumed -= left;
            // A block's memory is given back as a whole, so a partly sent record still counts in
            // full.
            queuedMemory -= std::min(queuedMemory, front.capacity + BlockOverheadBytes);
            sendQueue.pop_front();
        }
    }
    return true;
}

// Fills the buffer until it is full, the input runs dry or the peer closes. The result 0 covers
// both of the last two cases, and -1 means an error before any byte. Callers keep length within
// INT_MAX so that the total fits the result.
int Socket::ReceiveDirect(std::byte* buffer, size_t length)
{
    size_t total = 0;
    while (total < length) {
        int received =
            ::recv(socket, reinterpret_cast<char*>(buffer + total), int(std::min(length - total, MaxChunk)), 0);
        if (received == 0) break;  // the peer closed
        if (received == SOCKET_ERROR) {
            int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) break;
            lastError = error;
            // What came before the error is still delivered.
            return total > 0 ? int(total) : -1;
        }
        total += size_t(received);
        // One call takes one datagram; another recv would append the next one and lose the
        // boundary.
        if (datagram) break;
    }
    return int(total);
}

// Hands out the expected block first, then reads straight from the socket into the room that is
// left.
int Socket::Read(void* buffer, size_t length)
{
    CriticalSectionLock guard(lock);
    length = std::min<size_t>(length, INT_MAX);
    if (length && !buffer) {
        lastError = WSAEFAULT;
        return -1;
    }
    auto* out = static_cast<std::byte*>(buffer);
    size_t copied = 0;
    if (expectCount) {
        // Until the block is complete, Read gives -1 without setting lastError, so callers do not
        // see a partial block.
        if (expectReceived < expectCount) return -1;
        // A block of 100 bytes read 40 at a time gives 40, 40 and 20; the third call then tries
        // the socket for its other 20.
        copied = std::min(expectCount - expectReadOffset, length);
        std::memcpy(out, expectBuffer.get() + expectReadOffset, copied);
        expectReadOffset += copied;
        // Zeroing the count ends the expectation and allows the next ExpectBytes; the buffer is
        // kept for it.
        if (expectReadOffset == expectCount) expectCount = expectReceived = expectReadOffset = 0;
    }
    if (copied == length) return int(copied);
    int received = ReceiveDirect(out + copied, length - copied);
    if (received < 0) return copied ? int(copied) : -1;
    return int(copied + size_t(received));
}

bool Socket::ExpectBytes(size_t count)
{
    CriticalSectionLock guard(lock);
    // One expectation at a time: a new one is refused until the last block has been read out.
    if (expectCount != 0 || datagram || count == 0 || count > INT_MAX) return false;
    if (expectCapacity < count) {
        try {
            // The old buffer goes before the larger one is allocated, so both are not held
            // together, and the zero capacity stays true if the allocation fails.
            expectBuffer.reset();
            expectCapacity = 0;
            expectBuffer = std::make_unique_for_overwrite<std::byte[]>(count);
            expectCapacity = count;
        } catch (const std::bad_alloc&) {
            lastError = WSAENOBUFS;
            return false;
        }
    }
    expectReceived = 0;
    expectReadOffset = 0;
    expectCount = count;
    return true;
}

// Adds what has arrived to the expected block. True means no error, not a full block; compare
// expectReceived with expectCount for that.
bool Socket::ReceiveExpected()
{
    if (expectReceived >= expectCount) return true;
    int received = ReceiveDirect(expectBuffer.get() + expectReceived, expectCount - expectReceived);
    if (received < 0) return false;
    expectReceived += size_t(received);
    return true;
}

// Gives 0 for a closed socket and for a failed query as well as for no input.
size_t Socket::PendingInput() const
{
    u_long pending = 0;
    if (socket == 0 || ioctlsocket(socket, FIONREAD, &pending) != 0) return 0;
    return pending;
}

int Socket::ReceiveFrom(void* buffer, size_t length, SOCKADDR_INET& from)
{
    CriticalSectionLock guard(lock);
    from = {};
    if (length && !buffer) {
        lastError = WSAEFAULT;
        return -1;
    }
    int fromLength = sizeof(from);
    int received = ::recvfrom(socket, static_cast<char*>(buffer), int(std::min<size_t>(length, INT_MAX)), 0,
                              reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received == SOCKET_ERROR) {
        int error = WSAGetLastError();
        // Nothing waiting gives 0, the same result as an empty datagram; from tells them apart, as
        // it stays cleared when nothing came.
        if (error == WSAEWOULDBLOCK) return 0;
        lastError = error;
        return -1;
    }
    return received;
}

// Bypasses the send queue: a datagram that the system cannot take now gives false with
// WSAEWOULDBLOCK in lastError, and the caller decides whether to repeat it.
bool Socket::SendTo(const void* data, size_t length, const SOCKADDR_INET& to)
{
    CriticalSectionLock guard(lock);
    if ((length && !data) || length > INT_MAX) {
        lastError = WSAEFAULT;
        return false;
    }
    // The socket is IPv6; an IPv4 peer is reached through its mapped address.
    SOCKADDR_INET target = to;
    if (to.si_family == AF_INET) {
        target = {};
        target.Ipv6.sin6_family = AF_INET6;
        // The port is already in network order in both structures, so it is copied without htons.
        target.Ipv6.sin6_port = to.Ipv4.sin_port;
        target.Ipv6.sin6_addr.s6_addr[10] = 0xFF;
        target.Ipv6.sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(&target.Ipv6.sin6_addr.s6_addr[12], &to.Ipv4.sin_addr, sizeof(to.Ipv4.sin_addr));
    }
    int sent = ::sendto(socket, static_cast<const char*>(data), int(length), 0,
                        reinterpret_cast<const sockaddr*>(&target), sizeof(target.Ipv6));
    if (sent == SOCKET_ERROR) {
        lastError = WSAGetLastError();
        return false;
    }
    return size_t(sent) == length;
}

bool Socket::Shutdown()
{
    CriticalSectionLock guard(lock);
    if (::shutdown(socket, SD_BOTH) != 0) {
        lastError = WSAGetLastError();
        return false;
    }
    // The peer may never close its side; the manager reports the connection closed now.
    shutDown = true;
    peerClosed = true;
    // Signals the socket's own event, so a thread waiting on it wakes without any network
    // activity.
    SetEvent(event);
    return true;
}

void Socket::Close()
{
    CloseAlone(ProcessIsExiting());
}

// Closes under the lock. When alone is true the wait for it is bounded, since its owner may no
// longer exist to release it.
void Socket::CloseAlone(bool alone)
{
    // A thread killed at process exit may still own the lock; nothing else runs then, so the socket is closed anyway.
    bool locked = true;
    if (alone) {
        locked = lock.TryEnterFor(AloneLockWait);
    } else {
        lock.Enter();
    }
    CloseLocked();
    // After a timed-out wait this thread does not own the lock and must not leave it.
    if (locked) lock.Leave();
}

// Drops unsent bytes and any unfinished expectation, and does no harm when run twice. The event,
// the callback and lastError stay, so the object can be opened again and the reason for a close
// can still be read.
void Socket::CloseLocked()
{
    if (socket != 0) {
        closesocket(socket);
        socket = 0;
    }
    sendQueue.clear();
    queuedBytes = 0;
    queuedMemory = 0;
    sendBuffers.clear();
    state.store(Idle, std::memory_order_relaxed);
    expectCount = expectReceived = expectReadOffset = 0;
    peerClosed = closeReported = shutDown = false;
}

void Socket::Notify(eSocketStatus status)
{
    if (callback) callback(status, callbackContext);
}

bool Socket::GetPeerAddress(char (&out)[64])
{
    CriticalSectionLock guard(lock);
    // Cleared first, so every failure leaves an empty string.
    out[0] = '\0';
    SOCKADDR_INET peer{};
    int length = sizeof(peer);
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        lastError = WSAGetLastError();
        return false;
    }
    char text[INET6_ADDRSTRLEN];
    // An IPv4 peer of an IPv6 socket is reported in mapped form, so it also takes this branch and
    // gets brackets. The port is left out.
    if (peer.si_family == AF_INET6) {
        if (!inet_ntop(AF_INET6, &peer.Ipv6.sin6_addr, text, sizeof(text))) return false;
        std::snprintf(out, sizeof(out), "[%s]", text);
        return true;
    }
    if (peer.si_family == AF_INET) {
        if (!inet_ntop(AF_INET, &peer.Ipv4.sin_addr, text, sizeof(text))) return false;
        std::snprintf(out, sizeof(out), "%s", text);
        return true;
    }
    return false;
}

}  // namespace tevra
