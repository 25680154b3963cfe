#pragma once
// The local renderer of local mode: it owns the replay device, the render context and the video port, and takes the
// game's in-process session from the session listener. One per process, made by the game's session bring-up and kept
// until the process ends.

#include "Common/Utility/StreamToken.h"
#include "Networking/Session/SessionEventListener.h"
#include "Rendering/LocalRenderer/LocalRenderContext.h"

#include <memory>

namespace tevra {

class LocalRenderer final : public CloudSessionLayer::EventListener {
public:
    // Makes the device and starts the video port. A renderer without a device refuses every session.
    explicit LocalRenderer(const LocalRendererServices& services);
    // For a device of the caller's (tests): no video port unless the services make one.
    LocalRenderer(const LocalRendererServices& services, ID3D11Device* device, ID3D11DeviceContext* immediate);
    ~LocalRenderer() override;
    LocalRenderer(const LocalRenderer&) = delete;
    LocalRenderer& operator=(const LocalRenderer&) = delete;

    bool OnSession(std::unique_ptr<SessionConnection>& session) override;

    // The video port's calls, on the socket manager thread.
    bool CheckStreamToken(const StreamToken& token, PlayerStream* stream, UserIdText& userIdOut);
    void OnStreamConnected(PlayerStream* stream);
    void OnStreamDisconnected(PlayerStream* stream);

    // Stops the video port and the render context; afterwards nothing of either runs.
    void Stop();

    LocalRenderContext& Context() { return context; }
    ID3D11Device* Device() const { return device.Get(); }

private:
    void StartServer();

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> immediateContext;
    LocalRenderContext context;
    std::unique_ptr<StreamingServerPort> server;
    bool stopped = false;
};

}  // namespace tevra
