#include "Rendering/LocalRenderer/LocalRenderContext.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/ProcessExit.h"
#include "Common/Utility/Strings.h"
#include "Networking/Session/SessionConnection.h"
#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Rendering/Gui/GuiSurface.h"

#include <cstring>
#include <new>
#include <string>

namespace tevra {

LoggerHolder LocalRenderContext::Log(L"LocalRenderer.RenderContext");

namespace {

constexpr DWORD ThreadEndWaitMs = 5000;

// What a render thread that outlived its context still uses; kept until the process ends.
struct {
    SessionConnection* session = nullptr;
    GpuFrameTimer* timer = nullptr;
    FrameEncoderPort* encoder = nullptr;
    std::vector<StagingTexture>* stagingTextures = nullptr;  // their rows may still be read by an encoder worker
} AbandonedToThread;

// Holds streamUse shared for one use of the bound stream.
class StreamUse {
public:
    explicit StreamUse(SRWLOCK& lock) : lock(lock) { AcquireSRWLockShared(&lock); }
    ~StreamUse() { ReleaseSRWLockShared(&lock); }
    StreamUse(const StreamUse&) = delete;
    StreamUse& operator=(const StreamUse&) = delete;

private:
    SRWLOCK& lock;
};

}  // namespace

LocalRenderContext::LocalRenderContext(std::unique_ptr<FrameEncoderPort> givenEncoder)
    : encoder(givenEncoder ? std::move(givenEncoder) : CreateJpegFrameEncoder()),
      stagingLimit(size_t(MaxEncodingFrames()))
{
    sendTimer.Restart();
}

LocalRenderContext::~LocalRenderContext()
{
    // A thread that did not end in time keeps what it uses: freeing the session under it would break the peer's
    // rules, so it is left to the end of the process.
    if (!Stop()) {
        AbandonedToThread.session = session.release();
        AbandonedToThread.timer = gpuTimer.release();
        AbandonedToThread.encoder = encoder.release();
        AbandonedToThread.stagingTextures =
            std::make_unique<std::vector<StagingTexture>>(std::move(stagingTextures)).release();
        return;
    }
    if (thread) CloseHandle(thread);
    // At the process's exit the device's own threads are dead, and an unmap would wait for them.
    if (!ProcessIsExiting()) ClearStagingTextures();
    session.reset();
    gpuTimer.reset();
    window.reset();
}

bool LocalRenderContext::StartLocalRenderContext(ID3D11Device* replayDevice, ID3D11DeviceContext* immediate,
                                                 std::unique_ptr<SessionConnection> newSession)
{
    if (running.load(std::memory_order_acquire) || !replayDevice || !immediate || !newSession) return false;
    if (thread) {
        WaitForSingleObject(thread, INFINITE);  // ended already: running is clear
        CloseHandle(thread);
        thread = nullptr;
    }
    session = std::move(newSession);
    device = replayDevice;
    immediateContext = immediate;
    replayContext = immediate;
    gpuTimer = std::make_unique<GpuFrameTimer>(replayDevice, immediate);
    running.store(true, std::memory_order_release);
    thread = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (!thread) {
        running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool LocalRenderContext::Stop()
{
    running.store(false, std::memory_order_release);
    if (!thread) return true;
    return WaitForSingleObject(thread, ThreadEndWaitMs) == WAIT_OBJECT_0;
}

DWORD WINAPI LocalRenderContext::ThreadMain(void* parameter)
{
    auto* context = static_cast<LocalRenderContext*>(parameter);
    std::string name;
    FormatString(name, "Local Render Context 0x%x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(context) & 0xFFFFFFFFu));
    SetThreadName(name.c_str());
    try {
        context->Run();
    } catch (...) {
        TEVRA_LOG_ERROR(Log, L"The replay ended on an unexpected error");
    }
    context->running.store(false, std::memory_order_release);
    // Destroying the session breaks the in-process pair, which wakes a game waiting for a credit or a reply; the
    // pair's shared state outlives this end, so nothing is freed under the game's sender.
    context->gpuTimer.reset();
    context->session.reset();
    return 0;
}

void LocalRenderContext::Run()
{
    CloudClientCommandBuffer buffer(session.get(), false);
    if (uint32_t* command =
            buffer.BeginCommand(ServerCacheHandshake::fid, static_cast<uint32_t>(ServerCacheHandshake::channel),
                                sizeof(ServerCacheHandshake))) {
        const uint32_t count = 0;
        std::memcpy(reinterpret_cast<std::byte*>(command) + offsetof(ServerCacheHandshake, count), &count,
                    sizeof(count));
        buffer.EndCommand(command);
        buffer.FlushOpenBlock(false);
    }

    bool received = true;
    while (running.load(std::memory_order_acquire) && received) {
        if (!buffer.Receive(true, &received, nullptr, &statistics.sessionStats)) break;
        bool presentedFrame = false;
        bool ok = ProcessCommandBuffer(buffer, &presentedFrame);
        buffer.ReleaseReceived();
        if (!ok) break;
        if (presentedFrame) GrantNextFrame();
    }
    TEVRA_LOG_INFO(Log, L"Client disconnect");
    buffer.ReleaseReceived();
}

void LocalRenderContext::GrantNextFrame()
{
    CloudTransportLayer::NetworkConnection* connection = session ? session->GetConnection() : nullptr;
    if (connection) {
        statistics.RecordPing(connection->GetLatencyMs());
        connection->SendPing();
    }
    if (BoundStream()) {
        StreamUse use(streamUse);
        if (CloudClientStreamingContext* stream = BoundStream()) stream->StreamingFlowControl();
    }
    if (encoder) encoder->WaitForFrameSlot();
}

bool LocalRenderContext::ProcessCommandBuffer(CloudClientCommandBuffer& buffer, bool* presentedOut)
{
    BlockReader block(buffer.ReceivedBlock());
    bool ok = true;
    if (presented) {
        presented = false;
        replayContext = immediateContext.Get();
    }
    ProcessCommandSection(buffer, block, &ok, CommandChannel::Session);
    if (!ok) {
        if (presentedOut) *presentedOut = false;
        return false;
    }
    ProcessCommandSection(buffer, block, &ok, CommandChannel::InitialData);
    statistics.frameCounters[RenderStatistics::ResourceCreations] +=
        ProcessCommandSection(buffer, block, &ok, CommandChannel::Creation);

    // A buffer whose timing could not begin is not timed; the frame's others still are.
    bool timed = gpuTimer && gpuTimer->Begin();
    statistics.frameCounters[RenderStatistics::RenderCommands] +=
        ProcessCommandSection(buffer, block, &ok, CommandChannel::Context);
    if (timed) gpuTimer->EndBuffer();

    if (presented && gpuTimer) statistics.RecordGpuTimes(gpuTimer->Collect());
    if (ok && presented) CaptureFrame();
    ProcessCommandSection(buffer, block, &ok, CommandChannel::Release);
    if (presented) {
        statistics.EndFrame();
        ReleaseDeferred();
    }
    if (presentedOut) *presentedOut = presented;
    return ok;
}

uint64_t LocalRenderContext::ProcessCommandSection(CloudClientCommandBuffer& buffer, const BlockReader& block, bool* ok,
                                                   CommandChannel channel)
{
    uint64_t count = 0;
    bool last = true;
    bool walked = block.ForEachOfChannel(channel, [&](const CommandView& command) {
        ++count;
        last = FidHandlerTable[command.header.Fid()](*this, command, buffer);
        return last;
    });
    // A channel whose commands leave the block cannot be trusted any further.
    if (!walked) {
        TEVRA_LOG_ERROR(Log, L"Malformed command block on channel %u", static_cast<unsigned>(channel));
        last = false;
    }
    *ok = *ok && last;
    return count;
}

void LocalRenderContext::CaptureFrame()
{
    ID3D11Texture2D* frame = resolveTexture ? resolveTexture.Get() : backBuffer.Get();
    if (window) {
        if (titleChanged.exchange(false, std::memory_order_acq_rel)) window->UpdateTitle(UserId().Text());
        if (frame) window->Update(replayContext, frame, this);
    }
    // Nothing to capture before the first swap chain, or when the present copied nothing.
    if (capturing >= stagingTextures.size()) return;
    StagingTexture& staging = stagingTextures[capturing];
    capturing = SIZE_MAX;
    if (staging.mapped) return;
    D3D11_TEXTURE2D_DESC desc;
    staging.texture->GetDesc(&desc);
    if (FAILED(replayContext->Map(staging.texture.Get(), 0, D3D11_MAP_READ, 0, &staging.mapping))) return;
    staging.mapped =
        encoder && encoder->Submit(*this, staging.mapping, FrameSize{desc.Width, desc.Height}, desc.Format);
    if (!staging.mapped) replayContext->Unmap(staging.texture.Get(), 0);
}

bool LocalRenderContext::ReleaseStaging(StagingTexture& staging, bool wait)
{
    if (!staging.mapped) return true;
    if (!encoder->ReleaseMapping(staging.mapping, wait)) return false;
    staging.mapped = false;
    replayContext->Unmap(staging.texture.Get(), 0);
    return true;
}

ID3D11Texture2D* LocalRenderContext::NextStagingTexture()
{
    if (stagingTextures.empty()) return nullptr;
    if (!ReleaseStaging(stagingTextures[stagingNext], false) && stagingTextures.size() < stagingLimit &&
        !stagingGrowthFailed) {
        // Every texture holds a frame that the encoder still reads: one more lets this frame go on, in the ring's
        // order before the oldest, which is waited for only once the ring is full.
        D3D11_TEXTURE2D_DESC desc;
        stagingTextures.front().texture->GetDesc(&desc);
        ComPtr<ID3D11Texture2D> added;
        HRESULT result = device->CreateTexture2D(&desc, nullptr, &added);
        bool inserted = false;
        if (SUCCEEDED(result) && added) {
            try {
                stagingTextures.insert(stagingTextures.begin() + ptrdiff_t(stagingNext),
                                       StagingTexture{std::move(added)});
                inserted = true;
            } catch (const std::bad_alloc&) {
            }
        }
        if (!inserted) {
            // The ring stays as it is for this swap chain.
            stagingGrowthFailed = true;
            TEVRA_LOG_ERROR(Log, L"Creating another staging texture failed: 0x%08x", static_cast<unsigned>(result));
        }
    }
    StagingTexture& staging = stagingTextures[stagingNext];
    ReleaseStaging(staging, true);
    capturing = stagingNext;
    stagingNext = (stagingNext + 1) % stagingTextures.size();
    return staging.texture.Get();
}

void LocalRenderContext::ClearStagingTextures()
{
    for (StagingTexture& staging : stagingTextures) ReleaseStaging(staging, true);
    stagingTextures.clear();
    stagingNext = 0;
    capturing = SIZE_MAX;
    stagingGrowthFailed = false;
}

void LocalRenderContext::ReleaseDeferred()
{
    // An object released during frame n goes after frame n + 1 has been replayed and captured, so that the GPU work
    // that may still use it was submitted first.
    std::vector<ComPtr<IUnknown>> aside = std::move(releasesLastFrame);
    releasesLastFrame = std::move(releasesThisFrame);
    releasesThisFrame.clear();
    aside.clear();
}

UserCloudId LocalRenderContext::UserId() const
{
    AcquireSRWLockShared(&idLock);
    UserCloudId id = userCloudId;
    ReleaseSRWLockShared(&idLock);
    return id;
}

void LocalRenderContext::SetUserId(const UserCloudId& id)
{
    AcquireSRWLockExclusive(&idLock);
    userCloudId = id;
    ReleaseSRWLockExclusive(&idLock);
    titleChanged.store(true, std::memory_order_release);
}

void LocalRenderContext::RegisterStreamingContext(CloudClientStreamingContext& stream)
{
    UserCloudId streamId = stream.UserId();
    SetUserId(streamId);
    if (BoundStream() != &stream) {
        TEVRA_LOG_INFO(Log, L"Binding: stream={%p, UserCloudId='%S'} to render={%p, client=%d}", &stream,
                       streamId.Text(), this, 0);
        boundStream.store(&stream, std::memory_order_release);
        stream.SendRendererInfo();
    }
}

void LocalRenderContext::ReleaseStreamingContext(CloudClientStreamingContext& stream)
{
    UserCloudId streamId = stream.UserId();
    // Only the bound stream unbinds, whatever the ids say by now.
    CloudClientStreamingContext* expected = &stream;
    if (boundStream.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) {
        TEVRA_LOG_INFO(Log, L"Release: stream={%p, UserCloudId='%S'} from render={%p, client=%d}", &stream,
                       streamId.Text(), this, 0);
    } else {
        TEVRA_LOG_INFO(Log, L"Release: stream={%p, UserCloudId='%S'}", &stream, streamId.Text());
    }
}

void LocalRenderContext::UnbindForShutdown()
{
    boundStream.store(nullptr, std::memory_order_release);
    AcquireSRWLockExclusive(&streamUse);
    ReleaseSRWLockExclusive(&streamUse);
}

void LocalRenderContext::SubmitFrame(const EncodedFrame& frame, double milliseconds)
{
    statistics.RecordEncodedFrame(milliseconds, frame.byteCount);
    if (!BoundStream()) return;
    StreamUse use(streamUse);
    CloudClientStreamingContext* stream = BoundStream();
    if (!stream) return;
    sendTimer.Restart();
    if (stream->SendFrame(frame, statistics.timing) != 0) statistics.RecordSentFrame(sendTimer.GetElapsedMs());
}

void LocalRenderContext::WriteStatistics(GuiSurface& surface)
{
    struct SurfaceLines final : OverlayLines {
        explicit SurfaceLines(GuiSurface& surface) : surface(surface) {}
        void AddLine(const char* text) override { surface.Print(L"%S", text); }
        GuiSurface& surface;
    } lines(surface);
    statistics.WriteOverlayText(lines);
}

void LocalRenderContext::SetPendingMeasure(uint32_t measureValue)
{
    if (!BoundStream()) return;
    StreamUse use(streamUse);
    if (CloudClientStreamingContext* stream = BoundStream()) stream->SetPendingMeasure(measureValue);
}

bool LocalRenderContext::BoundUserId(UserCloudId& out)
{
    if (!BoundStream()) return false;
    StreamUse use(streamUse);
    CloudClientStreamingContext* stream = BoundStream();
    if (!stream) return false;
    out = stream->UserId();
    return true;
}

}  // namespace tevra
