#pragma once
// The records that belong to the stream itself: the renderer's server-cache handshake and reply envelopes, and the
// game's login and measure records. The records of every other command are in Records/, one header per topic.

#include "Rendering/CommandBuffer/CommandFid.h"

namespace tevra {

#pragma pack(push, 4)

// First command of the first block of every session (renderer to game), followed by count u64 hashes of the large
// payloads that the renderer already holds. It reuses identifier 28 on its own channel.
struct ServerCacheHandshake {
    static constexpr CommandFid fid = FID_CloudClearRenderTargetView;
    static constexpr CommandChannel channel = CommandChannel::Handshake;
    CommandHeader header;
    uint32_t count;
};
static_assert(sizeof(ServerCacheHandshake) == 12);

// One read-back reply (renderer to game); the payload follows up to the end of the command.
struct ReplyEnvelope {
    static constexpr CommandFid fid = FID_CloudGpuUpdate;
    static constexpr CommandChannel channel = CommandChannel::Reply;
    CommandHeader header;
    uint32_t replyKey;      // 0: routed by handle alone
    Handle handle;          // the proxy that asked
    uint32_t subresource;   // first argument word
    uint32_t mode;          // second argument word: the payload's compression mode for a map reply
    uint32_t updatedUnits;  // third argument word: the encoder's unit count, else the payload's length
    uint32_t dataSize;      // the size that the payload stands for, decoded
};
static_assert(sizeof(ReplyEnvelope) == 32);

// The user id as NUL-terminated text when it is 3 to 255 characters long, else 256 zero bytes.
struct ClientLoginRecord {
    static constexpr CommandFid fid = FID_CloudClientLogin;
    static constexpr CommandChannel channel = CommandChannel::Session;
    CommandHeader header;
    char userId[256];
};
static_assert(sizeof(ClientLoginRecord) == 264);

// A non-zero measure value that the game port received from the player, sent ahead of the present command.
struct MeasureRecord {
    static constexpr CommandFid fid = FID_CloudMeasure;
    static constexpr CommandChannel channel = CommandChannel::Session;
    CommandHeader header;
    uint32_t measureValue;
};
static_assert(sizeof(MeasureRecord) == 12);

#pragma pack(pop)

}  // namespace tevra
