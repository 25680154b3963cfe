#pragma once
// The records of the context's state setters. Most end in arrays whose lengths are fields of the fixed part; SizeFor
// gives the record's length and the ...At functions where each later array starts.

#include "Rendering/CommandBuffer/CommandFid.h"

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

// The stage number of every record that names a shader stage.
enum class ShaderStage : uint32_t { VS = 0, HS = 1, DS = 2, GS = 3, PS = 4, CS = 5 };
constexpr uint32_t ShaderStageCount = 6;

struct IASetIndexBufferRecord {
    static constexpr CommandFid fid = FID_CloudContextIASetIndexBuffer;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle buffer;
    uint32_t format;  // DXGI_FORMAT
    uint32_t offset;
};
static_assert(sizeof(IASetIndexBufferRecord) == 20);

struct IASetInputLayoutRecord {
    static constexpr CommandFid fid = FID_CloudContextIASetInputLayout;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle inputLayout;
};
static_assert(sizeof(IASetInputLayoutRecord) == 12);

struct IASetPrimitiveTopologyRecord {
    static constexpr CommandFid fid = FID_CloudContextIASetPrimitiveTopology;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t topology;  // D3D11_PRIMITIVE_TOPOLOGY
};
static_assert(sizeof(IASetPrimitiveTopologyRecord) == 12);

// Followed by count buffer handles, count strides and count offsets.
struct IASetVertexBuffersRecord {
    static constexpr CommandFid fid = FID_CloudContextIASetVertexBuffers;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t startSlot;
    uint32_t count;

    static constexpr uint64_t StridesAt(uint32_t count) { return sizeof(IASetVertexBuffersRecord) + 4ull * count; }
    static constexpr uint64_t OffsetsAt(uint32_t count) { return sizeof(IASetVertexBuffersRecord) + 8ull * count; }
    static constexpr uint64_t SizeFor(uint32_t count) { return sizeof(IASetVertexBuffersRecord) + 12ull * count; }
};
static_assert(sizeof(IASetVertexBuffersRecord) == 16);

// Followed by one buffer handle per set bit of the slot mask (bit s for slot s), in ascending slot order. Outside local
// mode only the slots that changed are set; a reader binds them as one run from the lowest set bit.
struct SetShaderConstantsRecord {
    static constexpr CommandFid fid = FID_CloudContextSetShaderConstants;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    ShaderStage stage;
    uint32_t slotMask;

    static constexpr uint64_t SizeFor(uint32_t handles) { return sizeof(SetShaderConstantsRecord) + 4ull * handles; }
};
static_assert(sizeof(SetShaderConstantsRecord) == 16);

// One layout serves the samplers and the range form of shader resources: count handles for the slots from startSlot
// on follow. The identifier tells them apart.
template <CommandFid Fid>
struct StageSlotRangeRecord {
    static_assert(Fid == FID_CloudContextSetSamplers || Fid == FID_CloudContextSetShaderResources);
    static constexpr CommandFid fid = Fid;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    ShaderStage stage;
    uint32_t startSlot;
    uint32_t count;

    static constexpr uint64_t SizeFor(uint32_t count) { return sizeof(StageSlotRangeRecord) + 4ull * count; }
};
using SetSamplersRecord = StageSlotRangeRecord<FID_CloudContextSetSamplers>;
using SetShaderResourcesRecord = StageSlotRangeRecord<FID_CloudContextSetShaderResources>;
static_assert(sizeof(SetSamplersRecord) == 20);

// The mask form of shader resources, for calls of four views or more outside local mode: one view handle per set bit,
// in ascending slot order, follows. The local renderer refuses it.
struct SetShaderResourcesMaskRecord {
    static constexpr CommandFid fid = FID_CloudContextSetShaderResourcesMask;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    ShaderStage stage;
    uint8_t slotMask[16];  // slot s is bit s mod 8 of byte s div 8

    static constexpr uint64_t SizeFor(uint32_t handles)
    {
        return sizeof(SetShaderResourcesMaskRecord) + 4ull * handles;
    }
};
static_assert(sizeof(SetShaderResourcesMaskRecord) == 28);

// Class instances are never sent.
struct SetShaderRecord {
    static constexpr CommandFid fid = FID_CloudContextSetShader;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    ShaderStage stage;
    Handle shader;
    uint32_t classInstanceCount;  // always 0
};
static_assert(sizeof(SetShaderRecord) == 20);

// Followed by count view handles and, when hasInitialCounts is 1, count initial counts.
struct CSSetUnorderedAccessViewsRecord {
    static constexpr CommandFid fid = FID_CloudContextCSSetUnorderedAccessViews;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    ShaderStage stage;  // always CS
    uint32_t startSlot;
    uint32_t count;
    uint8_t hasInitialCounts;
    uint8_t unwritten[3];  // never written: a reader tests the flag byte alone

    static constexpr uint64_t InitialCountsAt(uint32_t count)
    {
        return sizeof(CSSetUnorderedAccessViewsRecord) + 4ull * count;
    }
    static constexpr uint64_t SizeFor(uint32_t count, bool initialCounts)
    {
        return sizeof(CSSetUnorderedAccessViewsRecord) + (initialCounts ? 8ull : 4ull) * count;
    }
};
static_assert(sizeof(CSSetUnorderedAccessViewsRecord) == 24 &&
              offsetof(CSSetUnorderedAccessViewsRecord, hasInitialCounts) == 20);

// Followed by count buffer handles and count offsets.
struct SOSetTargetsRecord {
    static constexpr CommandFid fid = FID_CloudContextSOSetTargets;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t count;

    static constexpr uint64_t OffsetsAt(uint32_t count) { return sizeof(SOSetTargetsRecord) + 4ull * count; }
    static constexpr uint64_t SizeFor(uint32_t count) { return sizeof(SOSetTargetsRecord) + 8ull * count; }
};
static_assert(sizeof(SOSetTargetsRecord) == 12);

// A D3D11_RECT as it travels.
struct RecordRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(RecordRect) == 16);

// Followed by count rectangles.
struct RSSetScissorRectsRecord {
    static constexpr CommandFid fid = FID_CloudContextRSSetScissorRects;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t count;

    static constexpr uint64_t SizeFor(uint32_t count)
    {
        return sizeof(RSSetScissorRectsRecord) + uint64_t(sizeof(RecordRect)) * count;
    }
};
static_assert(sizeof(RSSetScissorRectsRecord) == 12);

struct RSSetStateRecord {
    static constexpr CommandFid fid = FID_CloudContextRSSetState;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle rasterizerState;
};
static_assert(sizeof(RSSetStateRecord) == 12);

// A D3D11_VIEWPORT as it travels.
struct RecordViewport {
    float topLeftX;
    float topLeftY;
    float width;
    float height;
    float minDepth;
    float maxDepth;
};
static_assert(sizeof(RecordViewport) == 24);

// Followed by count viewports: all that the game passed, also those behind an empty one that the shadow drops.
struct RSSetViewportsRecord {
    static constexpr CommandFid fid = FID_CloudContextRSSetViewports;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t count;

    static constexpr uint64_t SizeFor(uint32_t count)
    {
        return sizeof(RSSetViewportsRecord) + uint64_t(sizeof(RecordViewport)) * count;
    }
};
static_assert(sizeof(RSSetViewportsRecord) == 12);

struct OMSetBlendStateRecord {
    static constexpr CommandFid fid = FID_CloudContextOMSetBlendState;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle blendState;
    float blendFactor[4];  // (1, 1, 1, 1) when the game passed none
    uint32_t sampleMask;
};
static_assert(sizeof(OMSetBlendStateRecord) == 32);

struct OMSetDepthStencilStateRecord {
    static constexpr CommandFid fid = FID_CloudContextOMSetDepthStencilState;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle depthStencilState;
    uint32_t stencilRef;
};
static_assert(sizeof(OMSetDepthStencilStateRecord) == 16);

// Followed by count render-target view handles.
struct OMSetRenderTargetsRecord {
    static constexpr CommandFid fid = FID_CloudContextOMSetRenderTargets;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t count;
    Handle depthStencilView;

    static constexpr uint64_t SizeFor(uint32_t count) { return sizeof(OMSetRenderTargetsRecord) + 4ull * count; }
};
static_assert(sizeof(OMSetRenderTargetsRecord) == 16);

// Followed by renderTargetCount view handles, uavCount view handles and, when hasInitialCounts is 1, uavCount
// initial counts.
struct OMSetRenderTargetsAndUnorderedAccessViewsRecord {
    static constexpr CommandFid fid = FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    uint32_t renderTargetCount;
    Handle depthStencilView;
    uint32_t uavStartSlot;
    uint32_t uavCount;
    uint8_t hasInitialCounts;
    uint8_t unwritten[3];  // never written: a reader tests the flag byte alone

    static constexpr uint64_t UavsAt(uint32_t renderTargets)
    {
        return sizeof(OMSetRenderTargetsAndUnorderedAccessViewsRecord) + 4ull * renderTargets;
    }
    static constexpr uint64_t InitialCountsAt(uint32_t renderTargets, uint32_t uavs)
    {
        return UavsAt(renderTargets) + 4ull * uavs;
    }
    static constexpr uint64_t SizeFor(uint32_t renderTargets, uint32_t uavs, bool initialCounts)
    {
        return InitialCountsAt(renderTargets, uavs) + (initialCounts ? 4ull * uavs : 0);
    }
};
static_assert(sizeof(OMSetRenderTargetsAndUnorderedAccessViewsRecord) == 28 &&
              offsetof(OMSetRenderTargetsAndUnorderedAccessViewsRecord, hasInitialCounts) == 24);

#pragma pack(pop)

}  // namespace tevra
