#pragma once
// The records of the context's work: clears, mip generation, resolves, ClearState and Flush, draws, dispatches and
// copies. All have fixed sizes; arguments that a call does not use are written as 0, not left out.

#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/Records/RecordBox.h"

#include <cstddef>

namespace tevra {

#pragma pack(push, 4)

struct ClearRenderTargetViewRecord {
    static constexpr CommandFid fid = FID_CloudClearRenderTargetView;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle renderTargetView;
    float color[4];
};
static_assert(sizeof(ClearRenderTargetViewRecord) == 32);

struct ClearDepthStencilViewRecord {
    static constexpr CommandFid fid = FID_CloudClearDepthStencilView;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle depthStencilView;
    uint32_t clearFlags;
    float depth;
    uint32_t stencil;  // the u8 value widened
};
static_assert(sizeof(ClearDepthStencilViewRecord) == 28);

enum class ClearValueKind : uint32_t { Uint = 0, Float = 1 };

// The four values are u32, or the bits of f32 for Float: copy them out with std::bit_cast.
struct ClearUnorderedAccessViewRecord {
    static constexpr CommandFid fid = FID_CloudClearUnorderedAccessView;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle unorderedAccessView;
    ClearValueKind kind;
    uint32_t values[4];
};
static_assert(sizeof(ClearUnorderedAccessViewRecord) == 36);

struct GenerateMipsRecord {
    static constexpr CommandFid fid = FID_CloudGenerateMips;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle shaderResourceView;
};
static_assert(sizeof(GenerateMipsRecord) == 16);

struct ResolveSubresourceRecord {
    static constexpr CommandFid fid = FID_CloudResolveSubresource;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle dstResource;
    uint32_t dstSubresource;
    Handle srcResource;
    uint32_t srcSubresource;
    uint32_t format;  // DXGI_FORMAT
};
static_assert(sizeof(ResolveSubresourceRecord) == 32);

enum class SimpleFunction : uint32_t { ClearState = 0, Flush = 1 };

// Flush only reaches the renderer: it does not make the client's block leave earlier.
struct SimpleFunctionRecord {
    static constexpr CommandFid fid = FID_CloudSimpleFunction;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    SimpleFunction function;
};
static_assert(sizeof(SimpleFunctionRecord) == 16);

// The draw methods share one record; the kind names the method, and the arguments are its parameters in order:
//   DrawAuto                      -
//   Draw                          vertex count, start vertex
//   DrawIndexed                   index count, start index, base vertex (i32)
//   DrawIndexedInstanced          index count per instance, instance count, start index, base vertex (i32),
//                                 start instance
//   DrawIndexedInstancedIndirect  argument buffer handle, aligned byte offset
//   DrawInstanced                 vertex count per instance, instance count, start vertex, start instance
//   DrawInstancedIndirect         argument buffer handle, aligned byte offset
enum class DrawKind : uint32_t {
    DrawAuto = 1,
    Draw = 2,
    DrawIndexed = 3,
    DrawIndexedInstanced = 4,
    DrawIndexedInstancedIndirect = 5,
    DrawInstanced = 6,
    DrawInstancedIndirect = 7,
};

struct DrawRecord {
    static constexpr CommandFid fid = FID_CloudContextDraw;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    DrawKind kind;
    uint32_t arguments[5];  // 0 where the kind has none
};
static_assert(sizeof(DrawRecord) == 36);

// Dispatch and DispatchIndirect share one record. Ten words between the context and the flag are neither written
// nor read.
struct DispatchRecord {
    static constexpr CommandFid fid = FID_CloudContextDispatch;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    uint32_t unused[10];
    uint32_t indirect;      // 0 Dispatch, 1 DispatchIndirect
    uint32_t arguments[3];  // thread groups x, y, z; or argument buffer handle, aligned byte offset, 0
};
static_assert(sizeof(DispatchRecord) == 68 && offsetof(DispatchRecord, indirect) == 52);

// A copy between buffers also copies the game's shadow of the source range, so the next update of the destination
// is coded against the right bytes.
struct CopySubresourceRegionRecord {
    static constexpr CommandFid fid = FID_CloudCopySubresourceRegion;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle srcResource;
    Handle dstResource;
    uint32_t dstSubresource;
    uint32_t dstX;
    uint32_t dstY;
    uint32_t dstZ;
    uint32_t srcSubresource;
    RecordBox srcBox;  // all zero when the game gave none
};
static_assert(sizeof(CopySubresourceRegionRecord) == 64 && offsetof(CopySubresourceRegionRecord, srcBox) == 40);

struct CopyResourceRecord {
    static constexpr CommandFid fid = FID_CloudCopyResource;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle srcResource;
    Handle dstResource;
};
static_assert(sizeof(CopyResourceRecord) == 20);

struct CopyStructureCountRecord {
    static constexpr CommandFid fid = FID_CloudCopyStructureCount;
    static constexpr CommandChannel channel = CommandChannel::Context;
    CommandHeader header;
    Handle context;
    Handle dstBuffer;
    Handle srcView;
    uint32_t dstAlignedByteOffset;
};
static_assert(sizeof(CopyStructureCountRecord) == 24);

#pragma pack(pop)

}  // namespace tevra
