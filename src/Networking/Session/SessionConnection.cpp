#include "Networking/Session/SessionConnection.h"

#include "Common/Utility/ByteReader.h"
#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Timers.h"
#include "Networking/Session/SessionMessageHeader.h"
#include "Utility/PropertyStore.h"

#include <lz4.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tevra {

namespace {

// Room that the transmission buffer keeps beyond LZ4's bound: the header and some slack.
constexpr uint64_t TransmissionSlack = 280;

}  // namespace

SessionConnection::SessionConnection(CloudTransportLayer::NetworkConnection* connection)
    : adapter(connection ? connection->GetAdapter() : nullptr), connection(connection)
{
    playbackOnly = GetBoolProperty("Cloud.Session.PlaybackOnly", false);
}

SessionConnection::~SessionConnection()
{
    ReleasePending();
    delete connection;
    if (ownsAdapter) delete adapter;
    recording.Close();
}

bool SessionConnection::IsConnected()
{
    return connection && !IsBroken() && connection->IsConnected();
}

void SessionConnection::MarkBroken()
{
    broken.store(true, std::memory_order_release);
}

void SessionConnection::ReleasePending()
{
    if (pendingBuffer && connection) connection->ReleaseReceptionBuffer(pendingBuffer);
    pendingBuffer = nullptr;
}

bool SessionConnection::Send(const void* data, size_t size, bool frameEnd)
{
    if (!connection || IsBroken()) return false;
    if (playbackOnly || connection->IsSendDisabled()) return true;

    uint64_t bound = SessionCompressBound(size);
    if (bound == 0 && size > 0) return false;
    CloudTransportLayer::TransmissionBuffer* buffer =
        connection->AllocateTransmissionBuffer(static_cast<size_t>(bound + TransmissionSlack), true);
    if (!buffer) return false;
    uint64_t capacity = 0;
    auto* message = static_cast<char*>(buffer->GetData(&capacity));

    SessionMessageHeader header{};
    header.senderTick = GetTickCount();
    header.uncompressedSize = static_cast<uint32_t>(size);
    header.timeBeforeCompression = GlobalClock::GetSeconds();

    // The buffer's own capacity is the limit: a transport with fixed slots may hand out less than was asked for,
    // and a body that compresses well still fits.
    int compressed = 0;
    if (message && capacity > SessionMessageHeaderSize) {
        uint64_t room = std::min<uint64_t>(capacity - SessionMessageHeaderSize, INT_MAX);
        compressed = LZ4_compress_default(static_cast<const char*>(data), message + SessionMessageHeaderSize,
                                          static_cast<int>(size), static_cast<int>(room));
    }
    if (compressed <= 0) {
        connection->Send(buffer, 0, frameEnd);  // gives the buffer back unsent
        return false;
    }
    size_t length = static_cast<size_t>(compressed) + SessionMessageHeaderSize;

    // Recorded before the time after compression is stamped, which the file therefore carries as 0.
    std::memcpy(message, &header, sizeof(header));
    recording.Append(frameEnd, message, length);
    header.timeAfterCompression = GlobalClock::GetSeconds();
    std::memcpy(message, &header, sizeof(header));
    return connection->Send(buffer, length, frameEnd);
}

bool SessionConnection::ReceivePending(bool wait, uint32_t* rawSize, bool* stillConnected)
{
    if (stillConnected) *stillConnected = false;
    if (!connection || IsBroken()) return false;
    if (!pendingBuffer) {
        bool frameEnd = false;
        pendingBuffer = connection->Receive(wait, &frameEnd);
        pendingFrameEnd = frameEnd;
        if (!pendingBuffer) {
            if (stillConnected) *stillConnected = IsConnected();
            return false;
        }
    }
    uint64_t size = 0;
    const void* data = pendingBuffer->GetData(&size);
    SessionMessageHeader header;
    if (!data || size <= SessionMessageHeaderSize ||
        !ReadAt(std::span(static_cast<const std::byte*>(data), size), 0, header)) {
        ReleasePending();
        MarkBroken();
        return false;
    }
    *rawSize = header.uncompressedSize;
    if (stillConnected) *stillConnected = true;
    return true;
}

bool SessionConnection::Receive(void* destination, size_t capacity, uint64_t* rawSize, bool wait, bool* stillConnected,
                                bool* frameEnd, SessionStats* stats)
{
    if (stillConnected) *stillConnected = false;
    if (!connection || IsBroken()) return false;
    CloudTransportLayer::ReceptionBuffer* buffer = pendingBuffer;
    bool messageFrameEnd = pendingFrameEnd;
    pendingBuffer = nullptr;
    if (!buffer) {
        buffer = connection->Receive(wait, &messageFrameEnd);
        if (!buffer) {
            if (stillConnected) *stillConnected = IsConnected();
            return false;
        }
    }
    if (frameEnd) *frameEnd = messageFrameEnd;

    uint64_t size = 0;
    const void* data = buffer->GetData(&size);
    std::span<const std::byte> message(static_cast<const std::byte*>(data), data ? size : 0);
    SessionMessageHeader header;
    bool intact = message.size() > SessionMessageHeaderSize && ReadAt(message, 0, header);
    uint64_t blockSize = intact ? message.size() - SessionMessageHeaderSize : 0;
    if (intact && stats) {
        stats->senderTimeBeforeCompression = header.timeBeforeCompression;
        stats->senderTimeAfterCompression = header.timeAfterCompression;
        stats->receiveTime = GlobalClock::GetSeconds();
    }
    // The body must decode to exactly the announced size, and that size must fit the caller's block.
    intact =
        intact && blockSize <= INT_MAX && header.uncompressedSize <= capacity && header.uncompressedSize <= INT_MAX &&
        LZ4_decompress_safe(reinterpret_cast<const char*>(message.data()) + SessionMessageHeaderSize,
                            static_cast<char*>(destination), static_cast<int>(blockSize),
                            static_cast<int>(header.uncompressedSize)) == static_cast<int>(header.uncompressedSize);
    connection->ReleaseReceptionBuffer(buffer);
    if (!intact) {
        MarkBroken();
        return false;
    }
    *rawSize = header.uncompressedSize;
    if (stats) {
        stats->decompressedTime = GlobalClock::GetSeconds();
        stats->compressedBytes += static_cast<uint32_t>(blockSize);
        stats->uncompressedBytes += header.uncompressedSize;
    }
    if (stillConnected) *stillConnected = true;
    return true;
}

}  // namespace tevra
