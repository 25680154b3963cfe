#pragma once
// The records of queries: creation with the reply key that routes the renderer's answers, the begin, end and poll of
// occlusion queries, and the query's own release, which unlike every other object's is sent at once.

#include "Rendering/CommandBuffer/CommandFid.h"

#include <d3d11.h>

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// The reply key is never 0 and outlives the handle: a reply carrying it reaches this query even after its index was
// handed out again.
struct CreateQueryRecord {
    static constexpr CommandFid fid = FID_CloudCreateQuery;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle query;
    D3D11_QUERY_DESC desc;
    uint32_t replyKey;
};
static_assert(sizeof(CreateQueryRecord) == 28 && offsetof(CreateQueryRecord, desc) == 16);

// One layout serves Begin and End; the identifier alone tells them apart. Only occlusion queries are sent.
template <CommandFid Fid>
struct QueryCommandRecord {
    static_assert(Fid == FID_CloudDeviceContextBegin || Fid == FID_CloudDeviceContextEnd);
    static constexpr CommandFid fid = Fid;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle query;
};
using QueryBeginRecord = QueryCommandRecord<FID_CloudDeviceContextBegin>;
using QueryEndRecord = QueryCommandRecord<FID_CloudDeviceContextEnd>;
static_assert(sizeof(QueryBeginRecord) == 16);

// A request for the occlusion results that the renderer holds.
struct QueryGetDataRecord {
    static constexpr CommandFid fid = FID_CloudDeviceContextGetData;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle query;
    uint8_t force;         // always 0 from the game; 1 asks for a filled answer when no result is ready
    uint8_t unwritten[3];  // never written: a reader tests the force byte alone
};
static_assert(sizeof(QueryGetDataRecord) == 20 && offsetof(QueryGetDataRecord, force) == 16);

struct QueryReleaseRecord {
    static constexpr CommandFid fid = FID_CloudQueryRelease;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle query;
};
static_assert(sizeof(QueryReleaseRecord) == 12);

#pragma pack(pop)

}  // namespace tevra
