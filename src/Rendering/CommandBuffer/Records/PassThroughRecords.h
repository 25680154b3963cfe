#pragma once
// Two context commands that nothing in this system writes: a command list passes them through unchanged, the command
// text prints them with these fields, and the local renderer ignores the cursor update and refuses the validation.

#include "Rendering/CommandBuffer/CommandFid.h"

namespace tevra {

#pragma pack(push, 4)

struct CursorUpdateRecord {
    static constexpr CommandFid fid = FID_CloudCursorUpdate;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    float dx;
    float dy;
    uint32_t shown;  // non-zero: shown
};
static_assert(sizeof(CursorUpdateRecord) == 24);

struct ValidateResourceRecord {
    static constexpr CommandFid fid = FID_CloudValidateResource;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle resource;
    uint32_t hash;
};
static_assert(sizeof(ValidateResourceRecord) == 16);

#pragma pack(pop)

}  // namespace tevra
