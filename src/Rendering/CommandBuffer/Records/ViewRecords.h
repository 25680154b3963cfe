#pragma once
// The creation records of views. Each carries the caller's description as the SDK structure, not the one the proxy
// completed, so that the renderer's device completes it alike; without one the renderer passes none.

#include "Rendering/CommandBuffer/CommandFid.h"

#include <d3d11.h>

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// One layout serves the shader-resource, unordered-access and depth-stencil views; the identifier and the description
// type tell them apart. Without a description its bytes are not written.
template <CommandFid Fid, typename Desc>
struct CreateViewRecord {
    static constexpr CommandFid fid = Fid;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle resource;
    Handle view;
    uint32_t hasDesc;
    Desc desc;
};
using CreateShaderResourceViewRecord =
    CreateViewRecord<FID_CloudCreateShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;
using CreateUnorderedAccessViewRecord =
    CreateViewRecord<FID_CloudCreateUnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC>;
using CreateDepthStencilViewRecord = CreateViewRecord<FID_CloudCreateDepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;
static_assert(sizeof(CreateShaderResourceViewRecord) == 48 && offsetof(CreateShaderResourceViewRecord, desc) == 24);
static_assert(sizeof(CreateUnorderedAccessViewRecord) == 44 && offsetof(CreateUnorderedAccessViewRecord, desc) == 24);
static_assert(sizeof(CreateDepthStencilViewRecord) == 48 && offsetof(CreateDepthStencilViewRecord, desc) == 24);

// Unlike the other views, the render-target record names the view before its resource, and its description is all
// zero when the caller gave none.
struct CreateRenderTargetViewRecord {
    static constexpr CommandFid fid = FID_CloudCreateRenderTargetView;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle view;
    Handle resource;
    uint32_t hasDesc;
    D3D11_RENDER_TARGET_VIEW_DESC desc;
};
static_assert(sizeof(CreateRenderTargetViewRecord) == 44 && offsetof(CreateRenderTargetViewRecord, desc) == 24);

#pragma pack(pop)

}  // namespace tevra
