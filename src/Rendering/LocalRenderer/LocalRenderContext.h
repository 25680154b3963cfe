#pragma once
// The replay engine of local mode. Its thread receives the game's command blocks over the in-process session,
// replays them channel by channel on the real device, captures each presented frame for the encoder, measures GPU
// time, grants the game its next send credit and sends the frames to the one bound player.
//
// Threads: everything runs on the render context thread except the stream binding, which the socket manager thread
// runs. The two share only boundStream (one atomic pointer), the ids (idLock) and the title flag; the render thread
// holds streamUse (shared) around each use of the bound stream, so that unbinding at shut-down can wait for it.

#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Timers.h"
#include "Networking/VideoPort/CloudClientStreamingContext.h"
#include "Networking/VideoPort/UserCloudId.h"
#include "Rendering/CommandBuffer/BlockReader.h"
#include "Rendering/Gui/LocalRenderContextWindow.h"
#include "Rendering/LocalRenderer/FrameEncoderPort.h"
#include "Rendering/LocalRenderer/GpuFrameTimer.h"
#include "Rendering/LocalRenderer/HandleMap.h"
#include "Rendering/LocalRenderer/RenderStatistics.h"

#include <windows.h>

#include <d3d11.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tevra {

class CloudClientCommandBuffer;
class SessionConnection;

// One stored subresource of a 2D texture's initial data, waiting for the texture's creation.
struct SubresourceEntry {
    uint32_t rowPitch = 0;  // as the game gave it
    bool flag = false;
    std::vector<std::byte> data;  // packed rows of the level
};

// A staging texture of the capture ring, with its mapping while the encoder reads a frame from it in place.
struct StagingTexture {
    ComPtr<ID3D11Texture2D> texture;
    bool mapped = false;
    D3D11_MAPPED_SUBRESOURCE mapping = {};
};

class LocalRenderContext : public LocalFrameSink, public OverlayStatisticsWriter {
public:
    static constexpr uint32_t RenderTargetSlots = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;

    // Without an encoder of the caller's, frames go to the JPEG encoder threads.
    explicit LocalRenderContext(std::unique_ptr<FrameEncoderPort> encoder = nullptr);
    ~LocalRenderContext();
    LocalRenderContext(const LocalRenderContext&) = delete;
    LocalRenderContext& operator=(const LocalRenderContext&) = delete;

    // Takes the session and starts the thread; false when a thread runs already (the game connects once).
    bool StartLocalRenderContext(ID3D11Device* device, ID3D11DeviceContext* immediate,
                                 std::unique_ptr<SessionConnection> session);
    // Asks the thread to end after its current block and waits for it up to 5 s. True when no thread runs any more.
    bool Stop();
    bool IsRunning() const { return running.load(std::memory_order_acquire); }

    void Run();
    // Replays one received block; false when a handler refused a command.
    bool ProcessCommandBuffer(CloudClientCommandBuffer& buffer, bool* presentedOut);
    // Replays one channel's commands; returns how many went to handlers, the refused one included.
    uint64_t ProcessCommandSection(CloudClientCommandBuffer& buffer, const BlockReader& block, bool* ok,
                                   CommandChannel channel);

    // Binding of player streams, on the socket manager thread.
    void RegisterStreamingContext(CloudClientStreamingContext& stream);
    void ReleaseStreamingContext(CloudClientStreamingContext& stream);
    // Clears the binding and waits until the render thread no longer uses the stream.
    void UnbindForShutdown();
    CloudClientStreamingContext* BoundStream() const { return boundStream.load(std::memory_order_acquire); }

    void SubmitFrame(const EncodedFrame& frame, double milliseconds) override;
    // The overlay's lines, for the preview window.
    void WriteStatistics(GuiSurface& surface) override;

    UserCloudId UserId() const;
    void SetUserId(const UserCloudId& id);

    // Replay state, touched by the handlers on the render context thread only.
    RenderStatistics statistics;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> immediateContext;
    ID3D11DeviceContext* replayContext = nullptr;
    D3D11_TEXTURE2D_DESC backBufferDesc = {};
    ComPtr<ID3D11Texture2D> backBuffer;
    ComPtr<ID3D11Texture2D> resolveTexture;
    // The capture ring, in the order of use from stagingNext on: the first texture is made with the swap chain, the
    // others when a frame finds every one still read by the encoder, up to Cloud.Local.MaxEncodingFrames.
    std::vector<StagingTexture> stagingTextures;
    size_t stagingNext = 0;
    bool presented = false;
    HandleMap handles;
    HandleSet pendingQueries;
    std::vector<ComPtr<IUnknown>> releasesThisFrame;
    std::vector<ComPtr<IUnknown>> releasesLastFrame;
    std::unordered_map<Handle, std::vector<SubresourceEntry>, HandleHash> subresourceData;
    std::array<Handle, RenderTargetSlots> boundRenderTargets = {};
    std::unique_ptr<GpuFrameTimer> gpuTimer;
    std::unique_ptr<LocalRenderContextWindow> window;
    std::atomic<bool> titleChanged{false};

    // The staging texture that the presented frame is copied into, unmapped: the oldest of the ring once the encoder
    // has read its frame, a new one while every texture is read and the ring has room. Null without a swap chain.
    ID3D11Texture2D* NextStagingTexture();
    // Unmaps every staging texture once the encoder has read its frame, and lets them go.
    void ClearStagingTextures();

    // Calls on the bound stream, each holding streamUse; nothing happens while none is bound.
    void SetPendingMeasure(uint32_t measureValue);
    bool BoundUserId(UserCloudId& out);

    static LoggerHolder Log;

private:
    static DWORD WINAPI ThreadMain(void* parameter);
    void CaptureFrame();
    void GrantNextFrame();
    void ReleaseDeferred();
    // Unmaps a staging texture once the encoder no longer reads from it; without wait, false while it does.
    bool ReleaseStaging(StagingTexture& staging, bool wait);

    std::unique_ptr<FrameEncoderPort> encoder;
    // The most staging textures: one for each frame that may be queued for or in encoding.
    const size_t stagingLimit;
    // The texture of the ring that the last present copied into, until it is captured; none past the end.
    size_t capturing = SIZE_MAX;
    bool stagingGrowthFailed = false;
    std::unique_ptr<SessionConnection> session;
    PerfTimer sendTimer;
    std::atomic<bool> running{false};
    HANDLE thread = nullptr;

    std::atomic<CloudClientStreamingContext*> boundStream{nullptr};
    mutable SRWLOCK idLock = SRWLOCK_INIT;
    UserCloudId userCloudId;
    SRWLOCK streamUse = SRWLOCK_INIT;
};

// A command handler: the render context, the command as found in the block, and the render context's own command
// buffer through which replies go back. False stops the channel and ends the replay.
using CommandHandler = bool (*)(LocalRenderContext& context, const CommandView& command,
                                CloudClientCommandBuffer& buffer);

// One handler for each of the 128 identifiers a header can hold.
extern const std::array<CommandHandler, 128> FidHandlerTable;

}  // namespace tevra
