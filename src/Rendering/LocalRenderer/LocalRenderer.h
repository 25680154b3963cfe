#pragma once
// The local renderer of local mode: it owns the replay device, the render context and the video port, and takes the
// game's in-process session from the session listener. One per process, made by the game's session bring-up and kept
// until the process ends.

#include "Common/Utility/StreamToken.h"
#include "Networking/Session/SessionEventListener.h"
#include "Networking/VideoPort/CloudStreamingServer.h"
#include "Rendering/LocalRenderer/LocalRenderContext.h"

#include <memory>

namespace tevra {

class LocalRenderer final : public CloudSessionLayer::EventListener {
public:
    // Makes the replay device on the system's libraries and starts the video port. Without a device it refuses
    // every session.
    LocalRenderer();
    // A device and a frame encoder of the caller's, and no video port: the replay alone.
    LocalRenderer(std::unique_ptr<FrameEncoderPort> encoder, ID3D11Device* device, ID3D11DeviceContext* immediate);
    ~LocalRenderer() override;
    LocalRenderer(const LocalRenderer&) = delete;
    LocalRenderer& operator=(const LocalRenderer&) = delete;

    bool OnSession(std::unique_ptr<SessionConnection>& session) override;

    // The video port's calls, on the socket manager thread.
    bool CheckStreamToken(const StreamToken& token, CloudClientStreamingContext& stream, UserCloudId& userIdOut);
    void OnStreamConnected(CloudClientStreamingContext& stream);
    void OnStreamDisconnected(CloudClientStreamingContext& stream);

    // Stops the render context and the video port; afterwards neither runs.
    void Stop();

    LocalRenderContext& Context() { return context; }
    ID3D11Device* Device() const { return device.Get(); }

private:
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> immediateContext;
    LocalRenderContext context;
    std::unique_ptr<CloudStreamingServer> server;
    bool stopped = false;
};

}  // namespace tevra
