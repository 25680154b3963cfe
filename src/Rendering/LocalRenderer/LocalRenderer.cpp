/*
 * Joins the game's session, the replay context and the video port into one lifetime. A session
 * enters through OnSession and is moved into the context, which replays it on the device held
 * here. The video port's callbacks check a player's token and bind or release its stream in that
 * same context. Once Stop has run, further sessions are refused.
 */
#include "Rendering/LocalRenderer/LocalRenderer.h"

#include "Networking/Session/SessionConnection.h"
#include "Rendering/Gui/DXGIHelper.h"
#include "Utility/PropertyStore.h"

#include <span>
#include <string>

namespace tevra {

namespace {

// The video port is read once per process; later renderers reuse it.
uint16_t VideoPort()
{
    static const uint16_t port = [] {
        int network = GetIntProperty("Cloud.Network.VideoPort", 60000);
        // The local property wins over the network one, which wins over 60000: with the network
        // port set to 50000 and no local port, the result is 50000.
        return static_cast<uint16_t>(GetIntProperty("Cloud.Local.VideoPort", network));
    }();
    return port;
}

}  // namespace

LocalRenderer::LocalRenderer() : server(std::make_unique<CloudStreamingServer>())
{
    CreateReplayDevice(device, immediateContext);
    server->Start(
        VideoPort(),
        [this](const StreamToken& token, CloudClientStreamingContext& stream, UserCloudId& id) {
            return CheckStreamToken(token, stream, id);
        },
        [this](CloudClientStreamingContext& stream) { OnStreamConnected(stream); },
        [this](CloudClientStreamingContext& stream) { OnStreamDisconnected(stream); });
}

LocalRenderer::LocalRenderer(std::unique_ptr<FrameEncoderPort> encoder, ID3D11Device* givenDevice,
                             ID3D11DeviceContext* immediate)
    : device(givenDevice), immediateContext(immediate), context(std::move(encoder))
{
}

LocalRenderer::~LocalRenderer()
{
    Stop();
}

void LocalRenderer::Stop()
{
    // The destructor calls Stop again after an explicit call, so a repeat must do nothing.
    if (stopped) return;
    stopped = true;
    // The render thread lets go of the bound stream before the server deletes its streams.
    context.Stop();
    context.UnbindForShutdown();
    // Null when the caller gave the device and encoder, as that constructor makes no video port.
    if (server) server->Stop();
}

bool LocalRenderer::OnSession(std::unique_ptr<SessionConnection>& session)
{
    if (!device || !immediateContext || stopped) return false;
    // The move empties the caller's pointer even if the context returns false, whereas the refusal
    // above leaves the session with the caller.
    return context.StartLocalRenderContext(device.Get(), immediateContext.Get(), std::move(session));
}

bool LocalRenderer::CheckStreamToken(const StreamToken& token, CloudClientStreamingContext&, UserCloudId& userIdOut)
{
    if (context.BoundStream()) return false;  // one stream at a time
    std::string configured;
    GetStringPropertyOrEmpty(configured, "Cloud.Session.Token");
    StreamToken expected;
    expected.Set(configured);
    if (expected.Configured()) {
        // Only the 64 characters count; both sides end there.
        std::span<const std::byte> offered(reinterpret_cast<const std::byte*>(token.characters), StreamToken::Length);
        if (!expected.Matches(offered)) return false;
    }
    userIdOut = context.UserId();
    return true;
}

void LocalRenderer::OnStreamConnected(CloudClientStreamingContext& stream)
{
    context.RegisterStreamingContext(stream);
}

void LocalRenderer::OnStreamDisconnected(CloudClientStreamingContext& stream)
{
    context.ReleaseStreamingContext(stream);
}

}  // namespace tevra
