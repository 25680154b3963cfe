#include "Networking/VideoPort/CloudClientStreamingContext.h"

#include "Common/Utility/ByteReader.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Timers.h"
#include "Networking/VideoPort/CloudStreamingServer.h"
#include "Networking/VideoPort/StreamLogs.h"
#include "Utility/PropertyStore.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

namespace tevra {
namespace {

LoggerHolder contextLogger(L"Talsby.RemoteRendering.Streaming.CloudStreamingServer");

constexpr int SendBufferBytes = 10 * 1024 * 1024;

// The payload size that each type from the player must have; -1 for types whose content is tested instead.
bool ExpectedSize(uint32_t type, int64_t& size)
{
    switch (VideoMessage(type)) {
    case VideoMessage::Pong:
    case VideoMessage::Ping:
    case VideoMessage::ClientBandwidth:
        size = 8;
        return true;
    case VideoMessage::ClientStatistics:
        size = sizeof(ClientStatisticsMessage);
        return true;
    case VideoMessage::DelaySample:
        size = sizeof(DelaySampleMessage);
        return true;
    case VideoMessage::StartBandwidthTest:
    case VideoMessage::ToggleFlowControl:
        size = 0;
        return true;
    case VideoMessage::AcknowledgedBytes:
        size = 4;
        return true;
    case VideoMessage::UserId:
    case VideoMessage::StreamToken:
        size = -1;
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CloudClientStreamingContext::SessionTokenConfigured()
{
    std::string token;
    GetStringProperty(token, "Cloud.Session.Token", "");
    return token.size() == StreamToken::Length;
}

CloudClientStreamingContext::CloudClientStreamingContext(CloudStreamingServer& owner) : server(owner)
{
    socket.SetCallback(OnSocketStatus, this);
}

CloudClientStreamingContext::~CloudClientStreamingContext()
{
    // Once this returns no callback runs, and none starts.
    socket.SetCallback(nullptr, nullptr);
    bandwidthStop.store(true);
    if (bandwidthThread) {
        // The test notices the flag within one pass of its loop.
        WaitForSingleObject(bandwidthThread, 5000);
        CloseHandle(bandwidthThread);
        bandwidthThread = nullptr;
    }
    CriticalSectionLock guard(socket.lock);
    Reset();
}

void CloudClientStreamingContext::OnSocketStatus(eSocketStatus status, void* context)
{
    static_cast<CloudClientStreamingContext*>(context)->OnSocketCallback(status);
}

bool CloudClientStreamingContext::Accept(SOCKET accepted)
{
    CriticalSectionLock guard(socket.lock);
    if (!socket.Adopt(accepted)) return false;
    connection.fetch_add(1);
    boundConnection = 0;
    live = true;
    ending = false;
    peerAddress[0] = '\0';
    acceptedAt = lastMessageAt = GetTickCount64();
    partialSince = 0;
    // Armed at once, so that bytes arriving before the connected status gather into the first header. Should that
    // fail, the connection has ended already; the socket is ours either way.
    AwaitHeader();
    return true;
}

void CloudClientStreamingContext::OnSocketCallback(eSocketStatus status)
{
    switch (status) {
    case eSocketConnected: {
        if (!live) return;
        BOOL noDelay = TRUE;
        setsockopt(socket.Handle(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        int sendBuffer = SendBufferBytes;
        setsockopt(socket.Handle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer),
                   sizeof(sendBuffer));
        ResetFlowControl();
        socket.GetPeerAddress(peerAddress);
        break;
    }
    case eSocketReadable:
        OnReadable();
        break;
    case eSocketTick:
        if (live && DeadlinePassed()) {
            EndConnection();
        } else if (live && socket.State() == Socket::Connected) {
            double now = GlobalClock::GetSeconds();
            SendMessageLocked(VideoMessage::Ping, &now, sizeof(now));
        }
        break;
    default:
        EndConnection();
        break;
    }
}

void CloudClientStreamingContext::AwaitHeader()
{
    headerAwaited = true;
    rxReceived = 0;
    if (!socket.ExpectBytes(sizeof(VideoMessageHeader))) EndConnection();
}

void CloudClientStreamingContext::OnReadable()
{
    if (!live) return;
    if (headerAwaited) {
        VideoMessageHeader header{};
        // The armed receive is reported only once complete, so anything short is an error or the end.
        int got = socket.Read(&header, sizeof(header));
        if (got != int(sizeof(header)) || header.size >= VideoPortPayloadLimit) {
            EndConnection();
            return;
        }
        rxHeader = header;
        if (header.size == 0) {
            OnMessage(header, nullptr);
            if (live) AwaitHeader();
            return;
        }
        try {
            // One byte more, so that a text payload always ends in a zero.
            if (rxPayload.size() < size_t(header.size) + 1) rxPayload.resize(size_t(header.size) + 1);
        } catch (const std::bad_alloc&) {
            EndConnection();
            return;
        }
        headerAwaited = false;
        rxReceived = 0;
        if (!socket.ExpectBytes(header.size)) EndConnection();
        return;
    }
    int got = socket.Read(rxPayload.data() + rxReceived, rxHeader.size - rxReceived);
    if (got < 0) {
        EndConnection();
        return;
    }
    rxReceived += uint32_t(got);
    if (rxReceived < rxHeader.size) return;
    rxPayload[rxHeader.size] = std::byte{0};
    headerAwaited = true;
    partialSince = 0;
    OnMessage(rxHeader, rxPayload.data());
    if (live) AwaitHeader();
}

void CloudClientStreamingContext::OnMessage(const VideoMessageHeader& header, const std::byte* payload)
{
    int64_t required = 0;
    if (!ExpectedSize(header.type, required) || (required >= 0 && header.size != uint32_t(required))) {
        EndConnection();
        return;
    }
    lastMessageAt = GetTickCount64();
    ByteReader reader(payload, payload ? header.size : 0);
    switch (VideoMessage(header.type)) {
    case VideoMessage::Pong: {
        double echoed = 0.0;
        reader.Read(echoed);
        AddDelaySample(-1.0f, float(GlobalClock::GetSeconds() - echoed));
        break;
    }
    case VideoMessage::ClientStatistics: {
        ClientStatisticsMessage report{};
        reader.Read(report);
        ClientStatistics& stats = clientStats;
        stats.pingUdp = (stats.pingUdp + report.pingUdp) * 0.5;
        stats.pingTcp = (stats.pingTcp + report.pingTcp) * 0.5;
        stats.decode = (stats.decode + report.decode) * 0.5;
        stats.fps = (stats.fps + report.fps) * 0.5;
        stats.roundTrip = (stats.roundTrip + report.roundTrip) * 0.5;
        stats.mbps = (stats.mbps + report.mbps) * 0.5;
        stats.minRoundTrip = minRoundTrip;
        stats.quality = quality;
        UserCloudId id = UserId();
        if (!id.IsEmpty()) WriteClientLog(stats, id.Text(), peerAddress);
        break;
    }
    case VideoMessage::Ping:
        SendMessageLocked(VideoMessage::Pong, payload, header.size);
        break;
    case VideoMessage::DelaySample: {
        DelaySampleMessage sample{};
        reader.Read(sample);
        clientStats.lossCount = sample.lossCount;
        AddDelaySample(sample.roundTrip, sample.delay);
        break;
    }
    case VideoMessage::UserId:
        OnUserId(payload, header.size);
        break;
    case VideoMessage::StartBandwidthTest:
        StartBandwidthTest();
        break;
    case VideoMessage::ClientBandwidth:
        reader.Read(clientStats.clientBandwidth);
        break;
    case VideoMessage::ToggleFlowControl: {
        bool enabled = !flowControlEnabled.load();
        flowControlEnabled.store(enabled);
        // A frame waiting for the flow goes on at once.
        WakeAllConditionVariable(&flowChanged);
        SendFlowControlState(enabled);
        break;
    }
    case VideoMessage::AcknowledgedBytes: {
        uint32_t count = 0;
        reader.Read(count);
        AcknowledgeBytes(count);
        break;
    }
    case VideoMessage::StreamToken:
        OnStreamToken(payload, header.size);
        break;
    default:
        EndConnection();
        break;
    }
}

void CloudClientStreamingContext::OnUserId(const std::byte* payload, uint32_t size)
{
    // The payload buffer always holds a zero after the message.
    UserCloudId id(payload && size ? reinterpret_cast<const char*>(payload) : nullptr);
    // With a configured session token, only a connection whose token was admitted may name its player.
    if (!id.IsValid() || (SessionTokenConfigured() && !tokenAccepted)) {
        EndConnection();
        return;
    }
    SetUserId(id);
    server.OnUserId(*this);
}

void CloudClientStreamingContext::OnStreamToken(const std::byte* payload, uint32_t size)
{
    bool wellFormed = payload && size >= StreamToken::Length;
    for (size_t i = 0; wellFormed && i < StreamToken::Length; ++i) wellFormed = payload[i] != std::byte{0};
    if (wellFormed && size > StreamToken::Length) wellFormed = payload[StreamToken::Length] == std::byte{0};
    if (!wellFormed) {
        EndConnection();
        return;
    }
    token.Set(std::string_view(reinterpret_cast<const char*>(payload), StreamToken::Length));
    if (!server.OnStreamToken(*this)) {
        EndConnection();
        return;
    }
    tokenAccepted = true;
}

UserCloudId CloudClientStreamingContext::UserId() const
{
    AcquireSRWLockShared(&idLock);
    UserCloudId copy = userId;
    ReleaseSRWLockShared(&idLock);
    return copy;
}

void CloudClientStreamingContext::SetUserId(const UserCloudId& id)
{
    AcquireSRWLockExclusive(&idLock);
    userId = id;
    ReleaseSRWLockExclusive(&idLock);
}

void CloudClientStreamingContext::EndConnection()
{
    CriticalSectionLock guard(socket.lock);
    if (!live) return;
    live = false;
    // The server's release unbinds the stream while it still carries its id.
    server.ReleaseContext(*this);
    Reset();
}

void CloudClientStreamingContext::Reset()
{
    CriticalSectionLock guard(socket.lock);
    bandwidthStop.store(true);
    socket.Close();
    WriteClientLog(clientStats, nullptr, nullptr);
    token.Clear();
    tokenAccepted = false;
    SetUserId(UserCloudId());
    pendingMeasure.store(0, std::memory_order_relaxed);
    connection.fetch_add(1);
    boundConnection = 0;
    live = false;
    ending = false;
    headerAwaited = true;
    rxReceived = 0;
    // A frame waiting for this connection's flow goes on.
    WakeAllConditionVariable(&flowChanged);
}

bool CloudClientStreamingContext::ConnectionLive() const
{
    return live && !ending && socket.State() != Socket::Idle;
}

bool CloudClientStreamingContext::Proven() const
{
    return tokenAccepted || (boundConnection != 0 && boundConnection == connection.load());
}

bool CloudClientStreamingContext::DeadlinePassed()
{
    ULONGLONG now = GetTickCount64();
    if (!Proven() && now - acceptedAt >= ProofDeadlineMs && SessionTokenConfigured()) {
        TEVRA_LOG_INFO(contextLogger, L"Closing stream %p: no token within %llu s", static_cast<void*>(this),
                       ProofDeadlineMs / 1000);
        return true;
    }
    // A message is under way once part of its header, or its header, has come.
    bool partial = !headerAwaited || socket.ExpectedReceived() > 0;
    if (!partial) {
        partialSince = 0;
    } else if (partialSince == 0) {
        partialSince = now;
    } else if (now - partialSince >= StallDeadlineMs) {
        TEVRA_LOG_INFO(contextLogger, L"Closing stream %p: a message stalled half-way for %llu s",
                       static_cast<void*>(this), StallDeadlineMs / 1000);
        return true;
    }
    return false;
}

bool CloudClientStreamingContext::MayGiveWay(bool byAcceptance, ULONGLONG& since)
{
    CriticalSectionLock guard(socket.lock);
    if (!live || Proven()) return false;
    since = byAcceptance ? acceptedAt : lastMessageAt;
    return true;
}

bool CloudClientStreamingContext::SendMessageLocked(VideoMessage type, const void* payload, uint32_t size,
                                                    WhenFull whenFull)
{
    if (!ConnectionLive()) return false;
    size_t allowance = Proven() ? MaxUnsentBytes : MaxUnprovenUnsentBytes;
    if (socket.QueuedMemory() + sizeof(VideoMessageHeader) + size > allowance) {
        if (whenFull == WhenFull::LeaveOut) return false;
        // The peer does not read: the manager reports the shut connection closed, which ends it.
        TEVRA_LOG_INFO(contextLogger, L"Closing stream %p: its unsent messages would cost more than %zu bytes",
                       static_cast<void*>(this), allowance);
        ending = true;
        socket.Shutdown();
        return false;
    }
    VideoMessageHeader header{uint32_t(type), size};
    if (size == 0) return socket.Send(&header, sizeof(header));
    return socket.SendGroup({{&header, sizeof(header)}, {payload, size}});
}

bool CloudClientStreamingContext::SendOnConnection(uint64_t expected, VideoMessage type, const void* payload,
                                                   uint32_t size, WhenFull whenFull)
{
    CriticalSectionLock guard(socket.lock);
    if (connection.load() != expected) return false;
    return SendMessageLocked(type, payload, size, whenFull);
}

void CloudClientStreamingContext::SendFlowControlState(bool enabled)
{
    CriticalSectionLock guard(socket.lock);
    uint8_t state = enabled ? 1 : 0;
    SendMessageLocked(VideoMessage::FlowControlState, &state, sizeof(state));
}

void CloudClientStreamingContext::SendRendererInfo()
{
    CriticalSectionLock guard(socket.lock);
    if (!live) return;
    boundConnection = connection.load();
    RendererInformationMessage info{0, server.GpuIndex()};
    SendMessageLocked(VideoMessage::RendererInformation, &info, sizeof(info));
}

uint32_t CloudClientStreamingContext::SendFrame(const EncodedFrame& frame, const FrameTimingRecord& timing)
{
    CriticalSectionLock guard(socket.lock);
    // A frame for a connection that has ended, or that was never bound, goes nowhere.
    if (!ConnectionLive() || boundConnection == 0 || boundConnection != connection.load()) return 0;
    if (frame.byteCount >= std::numeric_limits<uint32_t>::max() - sizeof(VideoMessageHeader)) return 0;
    AddInFlightBytes(frame.byteCount);
    uint32_t written = 0;
    if (uint32_t measure = pendingMeasure.exchange(0, std::memory_order_relaxed)) {
        FrameInformationMessage information{};
        information.measure = measure;
        timing.CopyValues(information.timings);
        information.minRoundTrip = minRoundTrip;
        information.quality = quality;
        if (SendMessageLocked(VideoMessage::FrameInformation, &information, sizeof(information)))
            written += sizeof(VideoMessageHeader) + sizeof(information);
    }
    if (!SendMessageLocked(VideoMessage::FrameData, frame.bytes, frame.byteCount)) return 0;
    return written + uint32_t(sizeof(VideoMessageHeader)) + frame.byteCount;
}

}  // namespace tevra
