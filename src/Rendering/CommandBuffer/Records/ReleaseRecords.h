#pragma once
// The announcement of released handles, written once a frame after the present command.

#include "Rendering/CommandBuffer/CommandFid.h"

namespace tevra {

#pragma pack(push, 4)

// Followed by count handles in release order. The renderer replays this channel last in a block, so an index in it is
// handed out again only in a later block.
struct ReleaseRecord {
    static constexpr CommandFid fid = FID_CloudRelease;
    static constexpr CommandChannel channel = CommandChannel::Release;
    CommandHeader header;
    uint32_t count;

    static constexpr uint64_t SizeFor(uint32_t count) { return sizeof(ReleaseRecord) + 4ull * count; }
};
static_assert(sizeof(ReleaseRecord) == 12);

#pragma pack(pop)

}  // namespace tevra
