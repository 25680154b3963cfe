#include "Networking/ClientSession/ClientSession.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Strings.h"
#include "Common/Utility/Timers.h"
#include "Networking/ClientSession/ClientLogin.h"
#include "Networking/ClientSession/ClientSessionSeams.h"
#include "Networking/ClientSession/FramePacing.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Networking/Session/SessionConnection.h"
#include "Networking/Session/SessionListener.h"
#include "Networking/Transport/AdapterFactory.h"
#include "Rendering/CommandBuffer/BlockReader.h"
#include "Rendering/CommandBuffer/RendererWaitBound.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Utility/CloudEnvironment.h"
#include "Utility/PropertyStore.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

namespace tevra {

PresentTimingValues PresentTiming;

namespace {

// The process's session objects. They are plain pointers on purpose: they live until the process ends, and no
// static destructor may run them down after detach, when their threads are gone.
struct ClientSessionState {
    ClientSessionSeams seams;
    SessionConnection* session = nullptr;
    CloudClientCommandBuffer* buffer = nullptr;  // built at step 3, before the handshake
    ServerDataCache* cache = nullptr;
    FramePacing* pacing = nullptr;
    bool watchingLauncher = false;
    // Local mode: made once and kept for the rest of the process.
    CloudTransportLayer::NetworkAdapter* inProcessAdapter = nullptr;
    CloudSessionLayer::EventListener* localRenderer = nullptr;
    SessionListener* listener = nullptr;
};

ClientSessionState State;
INIT_ONCE ClientSessionOnce = INIT_ONCE_STATIC_INIT;
// Published after the whole bring-up: the fast test of every command.
std::atomic<CloudClientCommandBuffer*> PublishedBuffer{nullptr};
// One reply pump at a time: two would share the one received block and the session's pending message.
SRWLOCK PumpLock = SRWLOCK_INIT;

// The value of "Cloud" + environmentSuffix when it is set and not empty, else the property.
std::string GetEnvironmentOrProperty(const char* key, const char* environmentSuffix)
{
    std::string value;
    if (GetCloudEnvironmentVariable(environmentSuffix, value) && !value.empty()) return value;
    return GetStringProperty(value, key, "127.0.0.1");
}

std::unique_ptr<SessionConnection> CreateLocalSession()
{
    // The renderer's own session would drop the handshake, and the bring-up would wait for ever.
    if (GetBoolProperty("Cloud.Session.PlaybackOnly", false)) CLOUD_FATAL(L"Session closed. Exiting.");
    if (!State.inProcessAdapter) State.inProcessAdapter = CloudTransportLayer::CreateInProcessAdapter();
    if (!State.inProcessAdapter) return nullptr;
    if (!State.localRenderer && State.seams.createLocalRenderer) {
        State.localRenderer = State.seams.createLocalRenderer();
    }
    if (!State.listener) {
        State.listener = new SessionListener(State.inProcessAdapter, State.localRenderer);
        State.listener->Start();
    }
    CloudTransportLayer::NetworkConnection* client = State.inProcessAdapter->Connect("", 0);
    if (!client) return nullptr;
    return std::make_unique<SessionConnection>(client);
}

std::unique_ptr<SessionConnection> CreateSessionConnection()
{
    std::string mode, lower;
    GetStringProperty(mode, "Cloud.Mode", "cloud");
    ToLowerCopy(lower, mode);
    if (lower == "cloud") {
        std::string server = GetEnvironmentOrProperty("Cloud.Network.ServerIP", "serverIP");
        std::string local = GetEnvironmentOrProperty("Cloud.Network.LocalIP", "localIP");
        auto port = static_cast<uint16_t>(GetIntProperty("Cloud.Network.ServerPort", 5000));
        return SessionConnection::Connect(local.c_str(), server.c_str(), port);
    }
    if (lower == "local") return CreateLocalSession();
    CLOUD_ASSERT_NONTERMINATING(L"Unknown mode '%S'", lower.c_str());
    return nullptr;
}

// Reads the renderer's first block: the hashes of the payloads it already holds.
void ReadHandshake(CloudClientCommandBuffer& buffer, ServerDataCache& cache)
{
    std::span<const std::byte> block = buffer.ReceivedBlock();
    // The count is the peer's: the hashes it promises must lie inside the block.
    uint32_t count = 0;
    constexpr size_t countAt = CommandBlockHeaderSize + offsetof(ServerCacheHandshake, count);
    constexpr size_t hashesAt = CommandBlockHeaderSize + sizeof(ServerCacheHandshake);
    if (!ReadAt(block, countAt, count) || hashesAt + uint64_t(count) * sizeof(uint64_t) > block.size()) {
        buffer.ReleaseReceived();
        CLOUD_FATAL(L"Session closed. Exiting.");
        return;
    }
    if (!GetBoolProperty("Cloud.CommandRecording.IgnoreServerCache", false)) {
        cache.AddHashes(block.data() + hashesAt, count);
    }
    PresentTiming = {};
    PresentTiming.previousPresentEnd = GlobalClock::GetSeconds();
    buffer.ReleaseReceived();
}

BOOL CALLBACK InitClientSession(PINIT_ONCE, PVOID, PVOID*)
{
    State.pacing = new FramePacing();
    State.pacing->Start(GetIntProperty("Cloud.Performance.MaxFPS", 0));

    std::unique_ptr<SessionConnection> session = CreateSessionConnection();
    if (!session || !session->GetConnection() || !session->GetConnection()->IsConnected()) {
        CLOUD_FATAL(L"Session closed. Exiting.");
        return TRUE;
    }
    State.session = session.release();
    State.buffer = new CloudClientCommandBuffer(State.session, true);

    // The login and the observer write to the buffer itself: it is not published yet.
    if (State.seams.watchLauncherProperties) {
        State.watchingLauncher = State.seams.watchLauncherProperties(&CloudClientPropertyObserver::OnPropertyChanged);
    }
    SendClientLogin(*State.buffer);
    State.cache = new ServerDataCache();

    bool received = false;
    bool handshake = false;
    {
        RendererWaitBound bound(RendererWaitBound::Wait::Handshake);
        handshake = State.buffer->Receive(true, &received, nullptr, nullptr);
    }
    if (!handshake) {
        CLOUD_FATAL(L"Session closed. Exiting.");
        return TRUE;
    }
    ReadHandshake(*State.buffer, *State.cache);
    PublishedBuffer.store(State.buffer, std::memory_order_release);
    return TRUE;
}

// Hands every reply of a received block to the proxies. Every command is checked first, so that a malformed block
// delivers nothing: each lies inside the block, holds at least an envelope, and the walk ends at a last command.
bool DeliverReplies(std::span<const std::byte> block)
{
    BlockReader reader(block);
    bool envelopes = true;
    bool walked = reader.ForEachInOrder([&](const CommandView& command) {
        envelopes = command.bytes.size() >= sizeof(ReplyEnvelope);
        return envelopes;
    });
    if (!walked || !envelopes) return false;
    DeliverProxyReplyFunction deliver = State.seams.deliverProxyReply;
    if (!deliver) return true;
    reader.ForEachInOrder([deliver](const CommandView& command) {
        ReplyEnvelope envelope{};
        if (!command.Read(envelope)) return false;
        std::span<const std::byte> payload = command.PayloadAfter(sizeof(ReplyEnvelope));
        deliver(envelope.replyKey, envelope.handle, payload.data(), static_cast<uint32_t>(payload.size()),
                envelope.dataSize, envelope.subresource, envelope.mode, envelope.updatedUnits);
        return true;
    });
    return true;
}

}  // namespace

void CloudClientPropertyObserver::OnPropertyChanged(const char* key)
{
    // Straight into the buffer: during the bring-up it is built but not published, and the socket manager thread
    // that runs this must not wait for the handshake.
    if (!key || std::strcmp(key, "Cloud.Session.UserId") != 0 || !State.buffer) return;
    SendClientLogin(*State.buffer);
}

void SetClientSessionSeams(const ClientSessionSeams& seams)
{
    State.seams = seams;
}

const ClientSessionSeams& GetClientSessionSeams()
{
    return State.seams;
}

CloudClientCommandBuffer& ClientCommandBuffer()
{
    CloudClientCommandBuffer* buffer = PublishedBuffer.load(std::memory_order_acquire);
    if (buffer) return *buffer;
    InitOnceExecuteOnce(&ClientSessionOnce, InitClientSession, nullptr, nullptr);
    return *PublishedBuffer.load(std::memory_order_acquire);
}

ServerDataCache* GetServerDataCache()
{
    return PublishedBuffer.load(std::memory_order_acquire) ? State.cache : nullptr;
}

SessionConnection* GetClientSession()
{
    return State.session;
}

HANDLE GetFramePacingEvent()
{
    return State.pacing ? State.pacing->Event() : nullptr;
}

bool ReceiveProxyReplies(bool wait, ReplyArrivedFunction arrived, const void* context)
{
    CloudClientCommandBuffer& buffer = ClientCommandBuffer();
    if (wait) {
        AcquireSRWLockExclusive(&PumpLock);
    } else if (!TryAcquireSRWLockExclusive(&PumpLock)) {
        return false;  // another pump is taking the replies
    }
    // The pump before this one may have brought what the caller waits for.
    if (arrived && arrived(context)) {
        ReleaseSRWLockExclusive(&PumpLock);
        return true;
    }
    bool received = false;
    bool got = false;
    if (wait) {
        RendererWaitBound bound(RendererWaitBound::Wait::Reply);
        got = buffer.Receive(true, &received, nullptr, nullptr);
    } else {
        got = buffer.Receive(false, &received, nullptr, nullptr);
    }
    if (got) {
        if (!DeliverReplies(buffer.ReceivedBlock())) {
            State.session->MarkBroken();
            got = false;
        }
        buffer.ReleaseReceived();
    }
    ReleaseSRWLockExclusive(&PumpLock);
    // A waiting caller would otherwise spin for ever on a session that cannot answer.
    if (!got && wait) CLOUD_FATAL(L"Session closed. Exiting.");
    return got;
}

bool DeleteClientSessionConnection()
{
    CloudCommandBufferSender* sender = State.buffer ? State.buffer->Sender() : nullptr;
    if (sender) sender->StopAtExit();
    if (!State.session) return true;
    // The recording is complete on disk either way; its handle is closed only when no sender can still write to it.
    if (!sender || sender->ThreadEnded()) {
        State.session->CloseRecording();
    } else {
        State.session->FlushRecording();
    }
    return true;
}

bool ShutdownClientSession()
{
    if (State.watchingLauncher && State.seams.unwatchLauncherProperties) {
        State.seams.unwatchLauncherProperties(&CloudClientPropertyObserver::OnPropertyChanged);
    }
    State.watchingLauncher = false;
    // The buffer, the cache, the session and the pacing timer are left to the ending process: the threads that
    // used them were killed, possibly inside their locks or the timer's.
    return true;
}

}  // namespace tevra
