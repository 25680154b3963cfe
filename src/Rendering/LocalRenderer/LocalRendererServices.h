#pragma once
// What the replay needs from the rooms beside it: the JPEG encoder that takes the captured frames, the video port's
// player connections and server, the preview window and the per-second renderer log. The replay declares them here
// and src/Quorvel connects them, so that neither side includes the other.

#include "Rendering/LocalRenderer/RenderStatistics.h"
#include "Rendering/LocalRenderer/UserIdText.h"

#include <d3d11.h>

#include <cstdint>
#include <memory>

namespace tevra {

class LocalRenderer;

// One player's connection on the video port, as the video port itself names it; the replay only passes it back.
struct PlayerStream;

// A finished JPEG image as the encoder hands it back.
struct EncodedFrame {
    uint32_t codec = 0;  // 0: JPEG
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
};

// Takes the encoder's finished frames, in frame-number order, on the render context thread.
class EncodedFrameReceiver {
public:
    virtual void SubmitFrame(const EncodedFrame& frame, double milliseconds) = 0;

protected:
    ~EncodedFrameReceiver() = default;
};

// The JPEG encoder threads. Submit copies a mapped frame (rows of rowPitch bytes in the staging texture's format)
// and, in the same call, hands every frame finished since the previous call to receiver. WaitForFreeSlot returns
// once an encoding slot is free, without taking it.
class FrameEncoderPort {
public:
    virtual void Submit(EncodedFrameReceiver& receiver, const D3D11_MAPPED_SUBRESOURCE& mapped, uint32_t width,
                        uint32_t height, DXGI_FORMAT format) = 0;
    virtual void WaitForFreeSlot() = 0;
    // Stops the workers before anything they use goes away.
    virtual ~FrameEncoderPort() = default;
};

// The calls the render context makes on the bound player's connection, all on its own thread but UserId, which the
// socket manager thread also reads while it binds.
struct PlayerStreamCalls {
    void (*userId)(PlayerStream* stream, UserIdText& out) = nullptr;
    void (*sendRendererInfo)(PlayerStream* stream) = nullptr;
    // May block up to 100 ms while the player is behind.
    void (*streamingFlowControl)(PlayerStream* stream) = nullptr;
    // The bytes written; 0 when the frame was not sent.
    uint32_t (*sendFrame)(PlayerStream* stream, const EncodedFrame& frame, const FrameTimingRecord& timing) = nullptr;
    void (*setPendingMeasure)(PlayerStream* stream, uint32_t measureValue) = nullptr;
};

// The video port: started on a port with the renderer's token check and binding calls, stopped before the renderer
// goes.
class StreamingServerPort {
public:
    virtual bool Start(uint16_t port, LocalRenderer& renderer) = 0;
    virtual void Stop() = 0;
    virtual ~StreamingServerPort() = default;
};

// The preview window of the presented frames.
class PreviewWindow {
public:
    // After each presented frame, on the render context thread: frame is the captured single-sampled texture.
    virtual void Update(ID3D11DeviceContext* replayContext, ID3D11Texture2D* frame,
                        const RenderStatistics& statistics) = 0;
    virtual void UpdateTitle(const UserIdText& userId) = 0;
    virtual ~PreviewWindow() = default;
};

// What a preview window is made from: the replay device's texture meant for sharing and the game's back buffer.
struct PreviewWindowSetup {
    ID3D11Device* replayDevice = nullptr;
    ID3D11Texture2D* sharedTexture = nullptr;
    D3D11_TEXTURE2D_DESC backBufferDesc = {};
    UserIdText userId;
};

struct LocalRendererServices {
    PlayerStreamCalls streams;
    std::unique_ptr<FrameEncoderPort> (*createEncoder)() = nullptr;
    std::unique_ptr<StreamingServerPort> (*createServer)() = nullptr;
    // Null when the window cannot be made.
    std::unique_ptr<PreviewWindow> (*createWindow)(const PreviewWindowSetup& setup) = nullptr;
    void (*writeRendererLog)(const FrameTimingRecord& timing, const UserIdText& userId) = nullptr;
};

}  // namespace tevra
