#pragma once
// One player's TCP connection to the video port: it frames the protocol, admits the player through the server's
// token check, sends the encoded frames and derives from round trips and delays how many frame bytes may be
// unacknowledged before the renderer waits. A context is reused for later connections; each connection has a serial
// number, and whatever was meant for an earlier one (a late frame, bandwidth-test data) is dropped under the socket's
// lock instead of reaching the next player.
//
// Threads: the socket manager thread runs the callbacks and the admission; the render context thread sends frames
// and asks for flow control; a bandwidth-test thread sends its data. Locks: the socket's lock covers the connection
// state and every send; `flowLock` covers the in-flight count and limit; `idLock` the user id. None is held while
// another of them is taken, except the socket's lock around the others.

#include "Common/Networking/Socket.h"
#include "Common/Utility/StreamToken.h"
#include "Networking/VideoPort/ClientStatistics.h"
#include "Networking/VideoPort/EncodedFrame.h"
#include "Networking/VideoPort/FrameTimingRecord.h"
#include "Networking/VideoPort/RoundTripWindow.h"
#include "Networking/VideoPort/UserCloudId.h"
#include "Networking/VideoPort/VideoPortMessages.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tevra {

class CloudStreamingServer;

class CloudClientStreamingContext {
public:
    // What a connection's unsent messages may cost in memory (Socket::QueuedMemory): the player, once it has proved
    // its token or been bound, may fall 64 MiB behind; anyone else gets a few replies' worth. Beyond that the
    // connection ends, except that bandwidth-test data which do not fit are left out.
    static constexpr size_t MaxUnsentBytes = size_t(64) << 20;
    static constexpr size_t MaxUnprovenUnsentBytes = size_t(256) << 10;
    // With a session token configured, a connection must prove it within this time; and any connection whose message
    // has stopped half-way is ended after this time.
    static constexpr ULONGLONG ProofDeadlineMs = 10000;
    static constexpr ULONGLONG StallDeadlineMs = 10000;
    static constexpr uint32_t MinInFlightLimit = 10000;
    static constexpr DWORD FlowWaitMs = 100;

    // Cloud.Session.Token holds a token (exactly 64 characters): only a player who proves it is admitted.
    static bool SessionTokenConfigured();

    explicit CloudClientStreamingContext(CloudStreamingServer& server);
    virtual ~CloudClientStreamingContext();
    CloudClientStreamingContext(const CloudClientStreamingContext&) = delete;
    CloudClientStreamingContext& operator=(const CloudClientStreamingContext&) = delete;

    virtual void SendFlowControlState(bool enabled);

    // Takes an accepted connection (socket manager thread); false leaves the socket to the caller, and the context
    // to the server's release.
    bool Accept(SOCKET accepted);

    // The render context thread, for every encoded frame while this stream is bound: bytes written, 0 when the frame
    // was dropped because the connection it was bound on has ended.
    uint32_t SendFrame(const EncodedFrame& frame, const FrameTimingRecord& timing);
    // Message 2; also marks the current connection as the one that receives frames. Called when the render context
    // binds this stream.
    void SendRendererInfo();
    // After each presented frame: waits up to FlowWaitMs while more frame bytes are unacknowledged than allowed.
    void StreamingFlowControl();

    // Ends the current connection once: the server's release (which unbinds it), then Reset.
    void EndConnection();
    // For the server when the socket table is full: whether this connection may give way to a new one (live, and
    // neither admitted by its token nor bound), and since when it has been open (byAcceptance) or idle.
    bool MayGiveWay(bool byAcceptance, ULONGLONG& since);
    // Closes the socket, the client log and the bandwidth test, and forgets the token, id and measure value.
    void Reset();

    UserCloudId UserId() const;
    void SetUserId(const UserCloudId& id);
    const StreamToken& Token() const { return token; }
    bool TokenAccepted() const { return tokenAccepted; }
    void SetPendingMeasure(uint32_t value) { pendingMeasure.store(value, std::memory_order_relaxed); }
    float Quality() const { return quality; }
    float MinRoundTrip() const { return minRoundTrip; }
    Socket& StreamSocket() { return socket; }

private:
    static void OnSocketStatus(eSocketStatus status, void* context);
    static DWORD WINAPI BandwidthTestThread(void* parameter);

    void OnSocketCallback(eSocketStatus status);
    void OnReadable();
    void AwaitHeader();
    void OnMessage(const VideoMessageHeader& header, const std::byte* payload);
    void OnUserId(const std::byte* payload, uint32_t size);
    void OnStreamToken(const std::byte* payload, uint32_t size);
    void StartBandwidthTest();
    void RunBandwidthTest(uint64_t forConnection);
    // Under the socket's lock: one message, unless the connection has ended or is too far behind.
    // What SendMessageLocked does with a message that would take the connection past its allowance.
    enum class WhenFull { End, LeaveOut };
    bool SendMessageLocked(VideoMessage type, const void* payload, uint32_t size, WhenFull whenFull = WhenFull::End);
    // The same for another thread, only while connection is still the current one.
    bool SendOnConnection(uint64_t connection, VideoMessage type, const void* payload, uint32_t size,
                          WhenFull whenFull = WhenFull::End);
    bool ConnectionLive() const;
    // Under the socket's lock: the token was admitted, or the stream is bound on this connection.
    bool Proven() const;
    // On the tick: whether the connection has outlived the time to prove its token, or a message has stalled.
    bool DeadlinePassed();

    void ResetFlowControl();
    void AddInFlightBytes(uint32_t bytes);
    void AcknowledgeBytes(uint32_t bytes);
    void AddDelaySample(float roundTrip, float delay);
    // Under flowLock.
    void UpdateFlowState();

    CloudStreamingServer& server;

    mutable SRWLOCK idLock = SRWLOCK_INIT;
    UserCloudId userId;
    StreamToken token;
    bool tokenAccepted = false;
    std::atomic<uint32_t> pendingMeasure{0};

    SRWLOCK flowLock = SRWLOCK_INIT;
    CONDITION_VARIABLE flowChanged = CONDITION_VARIABLE_INIT;
    bool flowOpen = true;
    std::atomic<bool> flowControlEnabled{true};
    uint32_t inFlightLimit = 0;
    float quality = 1.0f;
    uint32_t inFlightBytes = 0;
    float averageFrameBytes = 0.0f;
    RoundTripWindow roundTrips;
    float minRoundTrip = 0.0f;
    float smoothedDelay = 0.0f;
    ClientStatistics clientStats;

    // Under the socket's lock. `connection` changes at every accept and every reset; `boundConnection` is the one
    // that SendRendererInfo bound (0 for none).
    Socket socket;
    std::atomic<uint64_t> connection{0};
    uint64_t boundConnection = 0;
    bool live = false;
    bool ending = false;
    char peerAddress[64] = {};
    VideoMessageHeader rxHeader{};
    bool headerAwaited = true;
    std::vector<std::byte> rxPayload;
    uint32_t rxReceived = 0;
    // Tick counts in milliseconds: the accept, the last whole message, and the tick that first saw the message now
    // under way (0 while none is).
    ULONGLONG acceptedAt = 0;
    ULONGLONG lastMessageAt = 0;
    ULONGLONG partialSince = 0;

    HANDLE bandwidthThread = nullptr;
    std::atomic<uint64_t> bandwidthConnection{0};
    std::atomic<bool> bandwidthStop{false};
};

}  // namespace tevra
