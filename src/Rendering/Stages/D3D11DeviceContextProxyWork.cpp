// The context's work: draws, dispatches, clears, mip generation, resolves, copies, ClearState and Flush. Each is
// one record and none is filtered.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/CommandBuffer/Records/DrawRecords.h"
#include "Rendering/Stages/ContextBufferCopies.h"
#include "Rendering/Stages/ContextObjects.h"
#include "Rendering/Stages/ContextRecord.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"

#include <bit>
#include <cstring>

namespace tevra {

namespace {

using Context = D3D11DeviceContextProxyData;

// Shared by the draws whose arguments are plain numbers. The caller passes only the words its kind
// uses, and the rest keep their default of 0: Draw(3, 6) fills arguments with 3, 6, 0, 0, 0. The
// kind therefore decides what each position means. The indirect draws do not come through here,
// because their first word is the handle of a buffer, which they get from the open record's Name.
void EmitDraw(Context& context, uint32_t contextHandle, DrawKind kind, uint32_t a0 = 0, uint32_t a1 = 0,
              uint32_t a2 = 0, uint32_t a3 = 0, uint32_t a4 = 0)
{
    ContextRecord record(context, FID_CloudContextDraw, sizeof(DrawRecord));
    DrawRecord fixed{};
    fixed.context = contextHandle;
    fixed.kind = kind;
    fixed.arguments[0] = a0;
    fixed.arguments[1] = a1;
    fixed.arguments[2] = a2;
    fixed.arguments[3] = a3;
    fixed.arguments[4] = a4;
    record.WriteRecord(fixed);
}

// One record type serves both dispatches, and the flag tells how its three words are to be read.
// With indirect 0 they are the group counts x, y and z; with indirect 1 they are the handle of the
// argument buffer, the byte offset in it and 0.
void EmitDispatch(Context& context, uint32_t contextHandle, uint32_t indirect, uint32_t a0, uint32_t a1, uint32_t a2)
{
    ContextRecord record(context, FID_CloudContextDispatch, sizeof(DispatchRecord));
    DispatchRecord fixed{};  // the words between the context and the flag travel as zeros
    fixed.context = contextHandle;
    fixed.indirect = indirect;
    fixed.arguments[0] = a0;
    fixed.arguments[1] = a1;
    fixed.arguments[2] = a2;
    record.WriteRecord(fixed);
}

// For the calls that carry nothing but the context they were made on; the function code is the
// record's only other content.
void EmitSimpleFunction(Context& context, uint32_t contextHandle, SimpleFunction function)
{
    ContextRecord record(context, FID_CloudSimpleFunction, sizeof(SimpleFunctionRecord));
    SimpleFunctionRecord fixed{};
    fixed.context = contextHandle;
    fixed.function = function;
    record.WriteRecord(fixed);
}

// The value words are copied bit for bit and never converted, so kind is the only thing that tells
// the reader how to take them: a float 1.0 travels as 0x3F800000 with kind Float, an integer 1 as
// 0x00000001 with kind Uint.
void EmitClearUnorderedAccessView(Context& context, uint32_t contextHandle, ID3D11UnorderedAccessView* view,
                                  ClearValueKind kind, const void* values)
{
    // The clear writes the view's buffer on the GPU, behind the shadow.
    MarkShadowDiverged(ResourceOfView<D3D11UnorderedAccessViewProxy>(view));
    ContextRecord record(context, FID_CloudClearUnorderedAccessView, sizeof(ClearUnorderedAccessViewRecord));
    ClearUnorderedAccessViewRecord fixed{};
    fixed.context = contextHandle;
    fixed.unorderedAccessView = record.Name(view);
    fixed.kind = kind;
    // Without values the record keeps its zeros, so the command clears to 0 rather than reading
    // through a null pointer.
    if (values) std::memcpy(fixed.values, values, sizeof(fixed.values));
    record.WriteRecord(fixed);
}

// Puts a signed number into an unsigned argument word without changing its bits: a base vertex of
// -1 travels as 0xFFFFFFFF, and the reader has to take the word as signed again.
uint32_t Bits(int32_t value)
{
    return std::bit_cast<uint32_t>(value);
}

}  // namespace

void STDMETHODCALLTYPE D3D11DeviceContextProxy::DrawAuto()
{
    // DrawAuto takes its vertex count from the bound buffer on the GPU, so all five argument words
    // stay 0.
    EmitDraw(Data(), ContextHandle(), DrawKind::DrawAuto);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::Draw(UINT vertexCount, UINT startVertex)
{
    EmitDraw(Data(), ContextHandle(), DrawKind::Draw, vertexCount, startVertex);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex)
{
    // The base vertex is the third word here but the fourth in DrawIndexedInstanced, where the
    // instance count comes in between. A reader must look at the kind before it picks a word.
    EmitDraw(Data(), ContextHandle(), DrawKind::DrawIndexed, indexCount, startIndex, Bits(baseVertex));
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount,
                                                                     UINT startIndex, INT baseVertex,
                                                                     UINT startInstance)
{
    // The only draw that fills all five words. Their order is that of the D3D11 parameters and is
    // part of the record format, so it cannot be changed on this side alone.
    EmitDraw(Data(), ContextHandle(), DrawKind::DrawIndexedInstanced, indexCountPerInstance, instanceCount, startIndex,
             Bits(baseVertex), startInstance);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount,
                                                              UINT startVertex, UINT startInstance)
{
    EmitDraw(Data(), ContextHandle(), DrawKind::DrawInstanced, vertexCountPerInstance, instanceCount, startVertex,
             startInstance);
}

// Writes its record directly instead of through EmitDraw: the buffer is named through the record,
// so the record has to be open before the first argument is known. Word 0 is the buffer's handle
// and word 1 the byte offset of the draw arguments in it; the counts themselves are read on the
// GPU and are not in the record.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::DrawIndexedInstancedIndirect(ID3D11Buffer* arguments, UINT offset)
{
    Context& context = Data();
    ContextRecord record(context, FID_CloudContextDraw, sizeof(DrawRecord));
    DrawRecord fixed{};
    fixed.context = ContextHandle();
    fixed.kind = DrawKind::DrawIndexedInstancedIndirect;
    fixed.arguments[0] = record.Name(arguments);
    fixed.arguments[1] = offset;
    record.WriteRecord(fixed);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::DrawInstancedIndirect(ID3D11Buffer* arguments, UINT offset)
{
    Context& context = Data();
    ContextRecord record(context, FID_CloudContextDraw, sizeof(DrawRecord));
    DrawRecord fixed{};
    fixed.context = ContextHandle();
    // The kind alone separates this record from that of the indexed indirect draw; both carry a
    // handle and an offset in the same two words.
    fixed.kind = DrawKind::DrawInstancedIndirect;
    fixed.arguments[0] = record.Name(arguments);
    fixed.arguments[1] = offset;
    record.WriteRecord(fixed);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::Dispatch(UINT x, UINT y, UINT z)
{
    EmitDispatch(Data(), ContextHandle(), 0, x, y, z);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::DispatchIndirect(ID3D11Buffer* arguments, UINT offset)
{
    uint32_t handle = CloudClientHandleTable::HandleOf(arguments);
    // EmitDispatch opens its record itself and takes only numbers, so the handle is looked up here
    // and, on a deferred context, held here. The recorded list names the buffer by handle alone,
    // and without the reference the buffer could be gone by the time the list is replayed.
    if (!Data().immediate) Data().records.Hold(handle);
    EmitDispatch(Data(), ContextHandle(), 1, handle, offset, 0);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::ClearRenderTargetView(ID3D11RenderTargetView* view,
                                                                      const FLOAT color[4])
{
    ContextRecord record(Data(), FID_CloudClearRenderTargetView, sizeof(ClearRenderTargetViewRecord));
    ClearRenderTargetViewRecord fixed{};
    fixed.context = ContextHandle();
    fixed.renderTargetView = record.Name(view);
    // A null color leaves the four components at 0, which clears to transparent black.
    if (color) std::memcpy(fixed.color, color, sizeof(fixed.color));
    record.WriteRecord(fixed);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags,
                                                                      FLOAT depth, UINT8 stencil)
{
    ContextRecord record(Data(), FID_CloudClearDepthStencilView, sizeof(ClearDepthStencilViewRecord));
    ClearDepthStencilViewRecord fixed{};
    fixed.context = ContextHandle();
    fixed.depthStencilView = record.Name(view);
    // The flags go out as given. Depth and stencil are both written whichever of them the flags
    // select, so the flags alone decide which value counts.
    fixed.clearFlags = flags;
    fixed.depth = depth;
    fixed.stencil = stencil;
    record.WriteRecord(fixed);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* view,
                                                                             const UINT values[4])
{
    EmitClearUnorderedAccessView(Data(), ContextHandle(), view, ClearValueKind::Uint, values);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* view,
                                                                              const FLOAT values[4])
{
    EmitClearUnorderedAccessView(Data(), ContextHandle(), view, ClearValueKind::Float, values);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::GenerateMips(ID3D11ShaderResourceView* view)
{
    ContextRecord record(Data(), FID_CloudGenerateMips, sizeof(GenerateMipsRecord));
    GenerateMipsRecord fixed{};
    fixed.context = ContextHandle();
    fixed.shaderResourceView = record.Name(view);
    record.WriteRecord(fixed);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::ResolveSubresource(ID3D11Resource* destination,
                                                                   UINT destinationSubresource, ID3D11Resource* source,
                                                                   UINT sourceSubresource, DXGI_FORMAT format)
{
    ContextRecord record(Data(), FID_CloudResolveSubresource, sizeof(ResolveSubresourceRecord));
    ResolveSubresourceRecord fixed{};
    fixed.context = ContextHandle();
    fixed.dstResource = record.Name(destination);
    fixed.dstSubresource = destinationSubresource;
    fixed.srcResource = record.Name(source);
    fixed.srcSubresource = sourceSubresource;
    // The format travels as its DXGI_FORMAT number in 32 bits. It matters when typeless resources
    // are resolved, as these do not say themselves how their samples are to be read.
    fixed.format = static_cast<uint32_t>(format);
    record.WriteRecord(fixed);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::CopySubresourceRegion(ID3D11Resource* destination,
                                                                      UINT destinationSubresource, UINT x, UINT y,
                                                                      UINT z, ID3D11Resource* source,
                                                                      UINT sourceSubresource, const D3D11_BOX* box)
{
    // The test comes before the record is opened, so a rejected copy leaves neither a command nor
    // a changed shadow behind.
    if (!CopyRegionIsValid(destination, x, source, box)) return;
    Context& context = Data();
    {
        // The block ends the record's lifetime before the shadow copy below starts, so the two do
        // not overlap.
        ContextRecord record(context, FID_CloudCopySubresourceRegion, sizeof(CopySubresourceRegionRecord));
        CopySubresourceRegionRecord fixed{};
        fixed.context = ContextHandle();
        fixed.srcResource = record.Name(source);
        fixed.dstResource = record.Name(destination);
        fixed.dstSubresource = destinationSubresource;
        fixed.dstX = x;
        fixed.dstY = y;
        fixed.dstZ = z;
        fixed.srcSubresource = sourceSubresource;
        // A null box leaves srcBox at zeros, which the replay of a command list takes as no box.
        // For a buffer only left and right vary: copying bytes 16 to 47 to x = 64 gives srcBox 16,
        // 0, 0, 48, 1, 1 and dstX 64.
        if (box) fixed.srcBox = {box->left, box->top, box->front, box->right, box->bottom, box->back};
        record.WriteRecord(fixed);
    }
    // The shadow may change only when the copy takes its place among the executed commands. On a
    // deferred context that is when the list is replayed, and ReplayRecord makes the same call
    // then; copying now would take bytes that earlier work may still change.
    if (context.immediate) CopyBufferShadowRegion(destination, x, source, box);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    // As with a region copy, a rejected pair returns before anything is recorded or any shadow is
    // touched.
    if (!CopyResourceIsValid(destination, source)) return;
    Context& context = Data();
    {
        ContextRecord record(context, FID_CloudCopyResource, sizeof(CopyResourceRecord));
        CopyResourceRecord fixed{};
        fixed.context = ContextHandle();
        fixed.srcResource = record.Name(source);
        fixed.dstResource = record.Name(destination);
        record.WriteRecord(fixed);
    }
    // Only the immediate context copies the shadow at once; for a deferred one ReplayRecord does
    // it when the list runs.
    if (context.immediate) CopyBufferShadow(destination, source);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::CopyStructureCount(ID3D11Buffer* destination, UINT offset,
                                                                   ID3D11UnorderedAccessView* source)
{
    // The count that lands in the destination is known only to the GPU, so the shadow cannot
    // follow this write and is marked instead.
    MarkShadowDiverged(destination);
    ContextRecord record(Data(), FID_CloudCopyStructureCount, sizeof(CopyStructureCountRecord));
    CopyStructureCountRecord fixed{};
    fixed.context = ContextHandle();
    fixed.dstBuffer = record.Name(destination);
    fixed.srcView = record.Name(source);
    fixed.dstAlignedByteOffset = offset;
    record.WriteRecord(fixed);
}

// Has two halves that belong together: the record resets the pipeline on the receiving side, and
// ResetAll resets the stages kept here. With only one of them, the bindings remembered here would
// no longer match those the later draws run with.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::ClearState()
{
    EmitSimpleFunction(Data(), ContextHandle(), SimpleFunction::ClearState);
    Data().stages.ResetAll();
}

// Adds a record like any other work and keeps its place among the draws around it; the method
// itself waits for nothing.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::Flush()
{
    EmitSimpleFunction(Data(), ContextHandle(), SimpleFunction::Flush);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::SetResourceMinLOD(ID3D11Resource*, FLOAT)
{
    // Reports the call and goes on; the arguments are dropped and no record is written.
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::SetResourceMinLOD is not supported.");
}

FLOAT STDMETHODCALLTYPE D3D11DeviceContextProxy::GetResourceMinLOD(ID3D11Resource*)
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::GetResourceMinLOD is not supported.");
    // In D3D11 a minimum LOD of 0 means that no mip level is held back, which fits a context on
    // which the limit is never set.
    return 0.0f;
}

}  // namespace tevra
