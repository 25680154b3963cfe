#pragma once
// The side data of a proxy: whatever the 32-byte head has no room for, and the receiver of the renderer's replies
// for that object. Every side-data class derives from CloudProxyData.

#include "Rendering/ProxyObjects/CloudGlobalObject.h"
#include "Threading/EventSpinLock.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

// One reply as it reaches its proxy. The payload is exactly as long as the renderer's command carried; the words
// are the peer's and a receiver checks each of them against the payload and its own object before it writes.
struct ProxyReply {
    std::span<const std::byte> payload;
    uint32_t dataSize = 0;      // what the payload stands for once decoded
    uint32_t subresource = 0;   // the envelope's first word (for a texture its subresource)
    uint32_t mode = 0;          // the second (for a map reply the payload's compression mode)
    uint32_t updatedUnits = 0;  // the third (the encoder's unit count, else the payload's length)
};

class CloudProxyData : public CloudGlobalObject {
public:
    CloudProxyData() = default;
    virtual ~CloudProxyData() = default;
    CloudProxyData(const CloudProxyData&) = delete;
    CloudProxyData& operator=(const CloudProxyData&) = delete;

    // Stores an answer. False when the reply breaks the stream's rules for this object: whoever waits for it would
    // wait for ever, so the session is ended. A reply that nobody awaits is dropped and answers true.
    virtual bool OnReply(const ProxyReply& reply) = 0;

    threading::EventSpinLock pending;  // replies still expected
    uint32_t replyKey = 0;             // non-zero only for objects that receive keyed replies (queries)
};

// For the side data of objects that never ask the renderer anything: reports the reply as a fault and refuses it.
bool RefuseProxyReply(const wchar_t* receiver);

}  // namespace tevra
