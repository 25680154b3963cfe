#pragma once
// The creation records of blend, depth-stencil, rasterizer and sampler states: the caller's description as the SDK
// structure. Equal descriptions are not shared: every call makes its own object and record.

#include "Rendering/CommandBuffer/CommandFid.h"

#include <d3d11.h>

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// One layout serves the four state kinds; the identifier and the description type tell them apart.
template <CommandFid Fid, typename Desc>
struct CreateStateRecord {
    static constexpr CommandFid fid = Fid;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle state;
    Desc desc;
};
using CreateBlendStateRecord = CreateStateRecord<FID_CloudCreateBlendState, D3D11_BLEND_DESC>;
using CreateDepthStencilStateRecord = CreateStateRecord<FID_CloudCreateDepthStencilState, D3D11_DEPTH_STENCIL_DESC>;
// A null description travels as the default one: solid fill, back culling, depth clip on.
using CreateRasterizerStateRecord = CreateStateRecord<FID_CloudCreateRasterizerState, D3D11_RASTERIZER_DESC>;
using CreateSamplerStateRecord = CreateStateRecord<FID_CloudCreateSamplerState, D3D11_SAMPLER_DESC>;
static_assert(sizeof(CreateBlendStateRecord) == 280 && offsetof(CreateBlendStateRecord, desc) == 16);
static_assert(sizeof(CreateDepthStencilStateRecord) == 68);
static_assert(sizeof(CreateRasterizerStateRecord) == 56);
static_assert(sizeof(CreateSamplerStateRecord) == 68);

#pragma pack(pop)

}  // namespace tevra
