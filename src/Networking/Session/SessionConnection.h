#pragma once
// A transport connection that carries whole command-stream messages. Sending compresses the body as one LZ4 block
// behind a SessionMessageHeader, straight into the transport's buffer, and appends the message to the command
// recording when that is on; receiving decompresses into the caller's block and checks that it decodes to exactly
// the announced size.
//
// A session has no lock: one thread sends and one thread receives at a time, and the two may overlap. A message
// that breaks the format breaks the session: from then on it reports not connected, sends nothing and receives
// nothing, so that its users end with "Session closed. Exiting." instead of waiting for a reply that cannot come.

#include "Networking/Session/CommandRecordingFile.h"
#include "Networking/Session/SessionStats.h"
#include "Networking/Transport/NetworkConnection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tevra {

class SessionConnection {
public:
    // A client session to a remote renderer, or null when its adapter could not be made or its connection is not
    // up. Ends the process with "Cannot connect to server. Exiting." when the server cannot be reached.
    static std::unique_ptr<SessionConnection> Connect(const char* localAddress, const char* serverAddress,
                                                      uint16_t port);

    // The client constructor behind Connect: adapter, connect with retries, command recording.
    SessionConnection(const char* localAddress, const char* serverAddress, uint16_t port);
    // Wraps a connection that someone else made (an accepted one, or one end of an in-process pair) and owns it;
    // the adapter stays its maker's.
    explicit SessionConnection(CloudTransportLayer::NetworkConnection* connection);
    ~SessionConnection();
    SessionConnection(const SessionConnection&) = delete;
    SessionConnection& operator=(const SessionConnection&) = delete;

    // Sends one body of size bytes. True when it was handed to the connection, or by configuration not sent at all
    // (playback only, sending disabled); false without a connection, without a transmission buffer, when the body
    // does not compress into the buffer, or when the connection refuses it.
    bool Send(const void* data, size_t size, bool frameEnd);

    // Takes the next message from the connection, unless one is pending already, and keeps it pending; rawSize gets
    // its uncompressed size, so that the caller can size the destination. False when none came; stillConnected
    // (may be null) then says whether the session is still up.
    bool ReceivePending(bool wait, uint32_t* rawSize, bool* stillConnected);

    // Decompresses the pending message, or the next one, into destination (capacity bytes) and gives its size
    // through rawSize. stillConnected, frameEnd and stats may each be null; stillConnected is set on every path.
    bool Receive(void* destination, size_t capacity, uint64_t* rawSize, bool wait, bool* stillConnected, bool* frameEnd,
                 SessionStats* stats);

    // Marks the session broken after its peer sent something that breaks the stream's rules.
    void MarkBroken();
    bool IsBroken() const { return broken.load(std::memory_order_acquire); }
    // Has a connection that is up and a stream that is intact.
    bool IsConnected();

    CloudTransportLayer::NetworkConnection* GetConnection() const { return connection; }
    CloudTransportLayer::NetworkAdapter* GetAdapter() const { return adapter; }

    // At process exit, when nothing else may be freed or waited for: writes the recording through to disk.
    void FlushRecording() { recording.Flush(); }
    // Flushes and closes the recording; only when no thread can be sending any more.
    void CloseRecording() { recording.Close(); }
    bool IsRecording() const { return recording.IsOpen(); }

private:
    void ReleasePending();

    CloudTransportLayer::ReceptionBuffer* pendingBuffer = nullptr;
    bool pendingFrameEnd = false;
    bool ownsAdapter = false;
    CloudTransportLayer::NetworkAdapter* adapter = nullptr;
    CloudTransportLayer::NetworkConnection* connection = nullptr;
    CommandRecordingFile recording;
    bool playbackOnly = false;
    std::atomic<bool> broken{false};
};

}  // namespace tevra
