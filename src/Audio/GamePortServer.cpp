#include "Audio/GamePortServer.h"

#include "Audio/AudioMixer.h"
#include "Audio/AudioStreamer.h"
#include "Audio/MixerInputFilter.h"
#include "Audio/VorbisEncoder.h"
#include "Common/Utility/ByteReader.h"
#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Immortal.h"
#include "Common/Utility/LoggerHolder.h"
#include "Utility/PropertyStore.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace tevra {
namespace {

LoggerHolder gamePortLogger(L"Ostwin.Audio.GamePortServer");

std::atomic<GamePortServer*> ExistingServer{nullptr};

CriticalSection& StreamerLock()
{
    static Immortal<CriticalSection> lock;
    return *lock;
}

uint16_t PortProperty(const char* key)
{
    return uint16_t(GetIntProperty(key, 0) & 0xFFFF);
}

}  // namespace

GamePortServer& GamePortServer::Instance()
{
    static Immortal<GamePortServer> server;
    return *server;
}

GamePortServer* GamePortServer::Existing()
{
    return ExistingServer.load(std::memory_order_acquire);
}

GamePortServer::GamePortServer()
{
    listenSocket.SetCallback(OnListenSocketStatus, this);
    clientSocket.SetCallback(OnClientSocketStatus, this);
    ExistingServer.store(this, std::memory_order_release);
}

void GamePortServer::Connect(const GamePortConnections& wanted)
{
    CriticalSectionLock listening(listenSocket.lock);
    CriticalSectionLock client(clientSocket.lock);
    connections = wanted;
}

bool GamePortServer::Start()
{
    if (startCount.fetch_add(1) != 0) return true;
    uint16_t port = 0;
    bool open = OpenPort(port);
    if (open) {
        TEVRA_LOG_INFO(gamePortLogger, L"Game port listening on port %u", unsigned(port));
    } else {
        TEVRA_LOG_ERROR(gamePortLogger, L"Cannot open the game port: error %u", listenSocket.LastError());
        startCount.store(0);
    }
    if (connections.reportGamePort) connections.reportGamePort(open, open ? port : 0);
    return open;
}

bool GamePortServer::OpenPort(uint16_t& port)
{
    uint16_t first = PortProperty("Cloud.Network.GamePort");
    uint16_t count = 0;
    if (first == 0) {
        first = PortProperty("Cloud.Network.StartingGamePort");
        count = uint16_t(std::clamp(GetIntProperty("Cloud.Network.GamePortRange", 0), 0, 65535));
    }
    // A socket left from a failed start means that start's failure stands.
    if (listenSocket.Handle() != 0 || !listenSocket.Open(false)) return false;
    BOOL noDelay = TRUE;
    setsockopt(listenSocket.Handle(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof(noDelay));
    if (!listenSocket.Bind(first, count)) return false;
    sockaddr_in6 bound{};
    int length = sizeof(bound);
    if (getsockname(listenSocket.Handle(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return false;
    port = ntohs(bound.sin6_port);
    // The token is in place before the first client can be accepted.
    ReadToken();
    return listenSocket.Listen();
}

void GamePortServer::ReadToken()
{
    std::string text;
    GetStringProperty(text, "Cloud.Session.Token", "");
    CriticalSectionLock guard(clientSocket.lock);
    tokenTimer.armed = false;
    tokenAccepted = false;
    token.Set(text);
    if (text.size() == StreamToken::Length) {
        tokenTimer.timeoutSeconds = GetIntProperty("Cloud.Session.TokenTimeoutSec", 10);
        tokenTimer.Arm();
    } else if (!text.empty()) {
        TEVRA_LOG_WARN(gamePortLogger,
                       L"Cloud.Session.Token has %d characters, not %d: the game port accepts any client without a "
                       L"token",
                       int(text.size()), int(StreamToken::Length));
    }
}

void GamePortServer::Stop()
{
    uint16_t count = startCount.load();
    do {
        if (count == 0) return;
    } while (!startCount.compare_exchange_weak(count, uint16_t(count - 1)));
    if (count != 1) return;
    // Also at process exit: a socket's lock that a killed thread holds does not stop its closing.
    clientSocket.Close();
    listenSocket.Close();
}

void GamePortServer::OnListenSocketStatus(eSocketStatus status, void* context)
{
    auto* server = static_cast<GamePortServer*>(context);
    if (status == eSocketReadable) {
        server->Accept();
    } else if (status == eSocketClosed && server->connections.honorRealGamepad) {
        server->connections.honorRealGamepad(true);
    }
}

void GamePortServer::Accept()
{
    SOCKET accepted = accept(listenSocket.Handle(), nullptr, nullptr);
    // A failed accept changes nothing: the port goes on listening.
    if (accepted == INVALID_SOCKET) return;
    BOOL noDelay = TRUE;
    setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    {
        CriticalSectionLock guard(clientSocket.lock);
        if (!clientSocket.Adopt(accepted)) {
            closesocket(accepted);
            return;
        }
        // Armed at once, so that bytes arriving before the connected status are gathered into the first header.
        AwaitHeader();
    }
    char peer[64];
    if (clientSocket.GetPeerAddress(peer)) TEVRA_LOG_INFO(gamePortLogger, L"Player's client connected from %S", peer);
    if (connections.honorRealGamepad) connections.honorRealGamepad(false);
    BuildAudioChain();
    // One client for the life of the process.
    listenSocket.Close();
    AttachMixerInput(nullptr);
}

void GamePortServer::BuildAudioChain()
{
    CriticalSectionLock guard(StreamerLock());
    if (audioMixer) return;
    try {
        auto mixer = std::make_unique<AudioMixer>();
        auto encoder = std::make_unique<VorbisEncoder>();
        VorbisEncoder& encoderStage = *encoder;
        mixer->Append(std::move(encoder));
        mixer->Append(std::make_unique<AudioStreamer>());
        if (!encoderStage.Initialize()) TEVRA_LOG_ERROR(gamePortLogger, L"Cannot set up the Vorbis encoder");
        audioMixer = std::move(mixer);
    } catch (const std::bad_alloc&) {
        TEVRA_LOG_ERROR(gamePortLogger, L"Out of memory for the audio chain");
    }
}

void GamePortServer::AttachMixerInput(MixerInputFilter* input)
{
    CriticalSectionLock guard(StreamerLock());
    if (!audioMixer) {
        if (!input) return;
        try {
            pendingMixerInputs.push_back(input);
        } catch (const std::bad_alloc&) {
            // The input stays unattached and its samples are dropped.
            TEVRA_LOG_ERROR(gamePortLogger, L"Out of memory for a waiting render client");
        }
        return;
    }
    for (MixerInputFilter* waiting : pendingMixerInputs) waiting->AttachTo(*audioMixer);
    pendingMixerInputs.clear();
    if (input) input->AttachTo(*audioMixer);
}

void GamePortServer::DetachMixerInput(MixerInputFilter* input)
{
    CriticalSectionLock guard(StreamerLock());
    if (GamePortServer* server = Existing()) {
        auto& waiting = server->pendingMixerInputs;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), input), waiting.end());
    }
    input->LeaveMixer();
}

void GamePortServer::OnClientSocketStatus(eSocketStatus status, void* context)
{
    static_cast<GamePortServer*>(context)->OnClientStatus(status);
}

void GamePortServer::OnClientStatus(eSocketStatus status)
{
    switch (status) {
    case eSocketConnected:
        clientConnected = true;
        OpenOutput();
        break;
    case eSocketReadable:
        OnReadable();
        break;
    case eSocketClosed:
        CLOUD_FATAL(L"Connection to client closed");
        break;
    case eSocketTick:
        // From the server's creation on, so the deadline runs whether or not a client ever connects.
        if (token.Configured() && tokenTimer.armed && tokenTimer.IsExpired()) CLOUD_FATAL(L"Token expired.");
        break;
    }
}

void GamePortServer::AwaitHeader()
{
    headerAwaited = true;
    recordSize = 0;
    if (!clientSocket.ExpectBytes(sizeof(GamePortIncomingHeader))) CLOUD_FATAL(L"Connection to client error");
}

void GamePortServer::OnReadable()
{
    if (clientSocket.Handle() == 0) return;
    if (headerAwaited) {
        std::byte bytes[sizeof(GamePortIncomingHeader)];
        int got = clientSocket.Read(bytes, sizeof(bytes));
        if (got < 0) CLOUD_FATAL(L"Connection to client error");
        GamePortIncomingHeader header{};
        ByteReader reader(bytes, size_t(got));
        if (!reader.Read(header)) CLOUD_FATAL(L"Corrupt Audio (input) stream");
        recordType = header.type;
        recordSize = header.size;
        if (recordSize == 0) {
            AwaitHeader();
            return;
        }
        if (recordSize > GamePortMaxIncomingSize) CLOUD_FATAL(L"Incoming packet is larger than 64K");
        headerAwaited = false;
        if (!clientSocket.ExpectBytes(recordSize)) CLOUD_FATAL(L"Connection to client error");
        return;
    }
    if (ReadRecordBody() != recordSize) CLOUD_FATAL(L"Stream corrupted");
    AwaitHeader();
}

uint32_t GamePortServer::ReadRecordBody()
{
    // Until a configured token has been proved, records are read and checked but nothing reaches the game.
    bool trusted = !token.Configured() || tokenAccepted;
    std::byte body[RawInputEventSize] = {};
    switch (GamePortRecordType(recordType & 0xFF)) {
    case GamePortRecordType::StreamAuth: {
        if (recordSize > StreamAuthMaxSize) CLOUD_FATAL(L"Invalid StreamAuth size received.");
        std::byte received[StreamAuthMaxSize] = {};
        int got = clientSocket.Read(received, recordSize);
        if (got != int(recordSize)) return uint32_t(std::max(got, 0));
        if (!token.Matches(std::span<const std::byte>(received, recordSize))) CLOUD_FATAL(L"Invalid token received.");
        tokenTimer.armed = false;
        tokenAccepted = true;
        OpenOutput();
        return uint32_t(got);
    }
    case GamePortRecordType::Measure: {
        if (recordSize != MeasureSize) CLOUD_FATAL(L"Invalid Measure size received.");
        int got = clientSocket.Read(body, MeasureSize);
        uint32_t value = 0;
        if (got == int(MeasureSize) && ReadAt(std::span<const std::byte>(body, MeasureSize), 0, value) && trusted)
            pendingMeasure.store(value, std::memory_order_relaxed);
        return uint32_t(std::max(got, 0));
    }
    case GamePortRecordType::InputEvent: {
        if (recordSize != InputEventSize) CLOUD_FATAL(L"Invalid InputEvent size received.");
        std::byte record[InputEventSize];
        int got = clientSocket.Read(record, InputEventSize);
        if (got == int(InputEventSize) && trusted && connections.inputEvent) connections.inputEvent(record);
        return uint32_t(std::max(got, 0));
    }
    case GamePortRecordType::RawInputEvent: {
        if (recordSize != RawInputEventSize)
            CLOUD_FATAL(L"Invalid RawInputEvent size received (got %d, expected %d).", int(recordSize),
                        int(RawInputEventSize));
        int got = clientSocket.Read(body, RawInputEventSize);
        if (got == int(RawInputEventSize) && trusted && connections.rawInputEvent) connections.rawInputEvent(body);
        return uint32_t(std::max(got, 0));
    }
    default:
        // Nothing is read, which the caller reports as a corrupt stream; type 4 among them.
        return 0;
    }
}

void GamePortServer::OpenOutput()
{
    if (outputOpen || !clientConnected || (token.Configured() && !tokenAccepted)) return;
    if (!pendingOutput.empty()) clientSocket.Send(pendingOutput.data(), pendingOutput.size());
    std::vector<std::byte>().swap(pendingOutput);
    pendingAudio = 0;
    outputOpen = true;
}

uint32_t GamePortServer::SendRecord(GamePortRecordType type, const void* data, uint32_t size)
{
    if (size > GamePortMaxOutgoingSize) return 0;
    uint32_t header = OutgoingHeader(type, size);
    if (size == 0) {
        clientSocket.Send(&header, sizeof(header));
    } else {
        clientSocket.SendGroup({{&header, sizeof(header)}, {data, size}});
    }
    return size + 4;
}

void GamePortServer::SendOrQueueRecord(GamePortRecordType type, const void* data, uint32_t size)
{
    CriticalSectionLock guard(clientSocket.lock);
    if (outputOpen && clientSocket.State() != Socket::Idle) {
        SendRecord(type, data, size);
        return;
    }
    QueueRecord(type, data, size);
}

void GamePortServer::QueueRecord(GamePortRecordType type, const void* data, uint32_t size)
{
    if (size > GamePortMaxOutgoingSize) return;
    bool audio = type == GamePortRecordType::AudioRecord;
    if (audio && pendingAudio + size + 4 > MaxPendingAudio) {
        if (!audioDropReported) {
            TEVRA_LOG_WARN(gamePortLogger, L"The player's client has not taken its audio: later audio is dropped");
            audioDropReported = true;
        }
        return;
    }
    uint32_t header = OutgoingHeader(type, size);
    try {
        // Reserved first, so that a record goes in whole or not at all.
        size_t needed = pendingOutput.size() + sizeof(header) + size;
        if (pendingOutput.capacity() < needed) pendingOutput.reserve(std::max(needed, pendingOutput.capacity() * 2));
        const auto* headerBytes = reinterpret_cast<const std::byte*>(&header);
        pendingOutput.insert(pendingOutput.end(), headerBytes, headerBytes + sizeof(header));
        const auto* body = static_cast<const std::byte*>(data);
        if (size) pendingOutput.insert(pendingOutput.end(), body, body + size);
        if (audio) pendingAudio += size + 4;
    } catch (const std::bad_alloc&) {
        TEVRA_LOG_ERROR(gamePortLogger, L"Out of memory for the game port's pending output");
    }
}

void GamePortServer::SendCursorPosition(int32_t x, int32_t y)
{
    CursorPositionBody body{x, y};
    SendOrQueueRecord(GamePortRecordType::CursorPositionRecord, &body, sizeof(body));
}

void GamePortServer::SendCursorVisibility(bool shown)
{
    uint8_t body = shown ? 1 : 0;
    SendOrQueueRecord(GamePortRecordType::CursorVisibilityRecord, &body, sizeof(body));
}

}  // namespace tevra
