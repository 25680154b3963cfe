#pragma once
// What the game's session needs from rooms that sit above or beside it: the proxies' reply routing, the local
// renderer and the launcher's property observers. src/Quorvel fills these in before the first command; the
// session includes none of them.

#include "Networking/Session/SessionEventListener.h"
#include "Rendering/CommandBuffer/CommandFormat.h"

#include <cstdint>

namespace tevra {

// Routes one reply envelope to the proxy that asked; payload holds payloadSize bytes, which the reply's other
// fields must not be trusted to agree with.
using DeliverProxyReplyFunction = void (*)(uint32_t replyKey, Handle handle, const void* payload, uint32_t payloadSize,
                                           uint32_t dataSize, uint32_t subresource, uint32_t mode,
                                           uint32_t updatedUnits);

// The local renderer of local mode, which takes the server end of the in-process session. It lives until the
// process ends.
using CreateLocalRendererFunction = CloudSessionLayer::EventListener* (*)();

// The launcher client's observer list: a callback told the dotted key of every property the launcher changes.
// Watching answers false when no launcher client exists.
using PropertyChangedFunction = void (*)(const char* key);
using WatchLauncherPropertiesFunction = bool (*)(PropertyChangedFunction callback);
using UnwatchLauncherPropertiesFunction = void (*)(PropertyChangedFunction callback);

struct ClientSessionSeams {
    DeliverProxyReplyFunction deliverProxyReply = nullptr;
    CreateLocalRendererFunction createLocalRenderer = nullptr;
    WatchLauncherPropertiesFunction watchLauncherProperties = nullptr;
    UnwatchLauncherPropertiesFunction unwatchLauncherProperties = nullptr;
};

// Set once, before the first command of the process.
void SetClientSessionSeams(const ClientSessionSeams& seams);
const ClientSessionSeams& GetClientSessionSeams();

}  // namespace tevra
