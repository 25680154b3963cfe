#pragma once
// Routes one reply of the renderer to the side data of the proxy that asked: by reply key and handle for keyed
// replies (queries), by handle alone otherwise. The session's reply pump calls it for every envelope it receives.

#include "Rendering/CommandBuffer/CommandFormat.h"

#include <cstdint>

namespace tevra {

// Replies for no live proxy, for a proxy without side data or with another key are dropped. A reply that its
// receiver refuses as malformed marks the session broken, so that whoever waits for it ends instead of waiting for
// ever.
void DeliverProxyReply(uint32_t replyKey, Handle handle, const void* payload, uint32_t payloadSize, uint32_t dataSize,
                       uint32_t subresource, uint32_t mode, uint32_t updatedUnits);

}  // namespace tevra
