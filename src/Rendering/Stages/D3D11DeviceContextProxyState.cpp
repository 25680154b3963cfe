// The context's state setters and getters. Each setter filters against the shadow, sends what changed as one
// record and stores the new state; each getter answers from the shadow. The six shader stages share one body for
// each kind of binding, with the stage number as parameter.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/CommandBuffer/Records/StateRecords.h"
#include "Rendering/Stages/ContextObjects.h"
#include "Rendering/Stages/ContextRecord.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tevra {

namespace {

using Context = D3D11DeviceContextProxyData;

// A call's slot range fits the shadow's array; a call that does not is dropped whole.
constexpr bool RangeFits(uint32_t start, uint32_t count, uint32_t slots)
{
    // Subtracting from slots avoids a sum that could wrap: with start 4 and count 0xFFFFFFFF,
    // start + count would come to 3 and pass, while count <= slots - start rejects it. The first
    // test keeps that subtraction from going below zero. An empty range at start == slots fits, so
    // each caller has to cope with count 0 itself.
    return start <= slots && count <= slots - start;
}

// Fills the first count entries of handles in call order. A null array is treated as an array of
// null objects and gives zeros, the value for nothing bound. Nothing here bounds the loop, so the
// caller must have checked count against its array first.
template <typename T>
uint32_t HandlesOf(T* const* objects, uint32_t count, uint32_t* handles)
{
    for (uint32_t i = 0; i < count; ++i) handles[i] = objects ? CloudClientHandleTable::HandleOf(objects[i]) : 0;
    return count;
}

// Sends only the slots of the range that changed: the shadow picks them out, and the record
// carries a slot mask followed by the handles of those slots, packed without gaps.
void SetConstantBuffers(Context& context, ShaderStage stage, uint32_t start, uint32_t count,
                        ID3D11Buffer* const* buffers)
{
    if (!RangeFits(start, count, CloudShaderStage::ConstantBufferSlots) || count == 0) return;
    CloudShaderStage& shadow = context.stages.Shader(static_cast<uint32_t>(stage));
    uint32_t handles[CloudShaderStage::ConstantBufferSlots];
    HandlesOf(buffers, count, handles);

    // The record is opened at the size for the full range, before it is known how many slots
    // changed. With 5 slots in the call and 2 of them changed, it opens at SizeFor(5) and is
    // shrunk to SizeFor(2) below.
    ContextRecord record(context, FID_CloudContextSetShaderConstants, SetShaderConstantsRecord::SizeFor(count));
    if (record.Ok()) {
        uint32_t mask = 0;
        uint32_t changed[CloudShaderStage::ConstantBufferSlots];
        uint32_t written = shadow.CollectChangedConstantBuffers(start, count, handles, mask, changed);
        // When no slot changed, the record already opened is taken back instead of going out
        // empty.
        if (written == 0) {
            record.Cancel();
        } else {
            SetShaderConstantsRecord fixed{};
            fixed.stage = stage;
            fixed.slotMask = mask;
            record.WriteRecord(fixed);
            // The named values replace the packed handles in place, so this loop has to run before
            // the Write that copies the array into the record.
            for (uint32_t i = 0; i < written; ++i) changed[i] = record.NameHandle(changed[i]);
            record.Write(sizeof(fixed), changed, 4ull * written);
            record.Shrink(SetShaderConstantsRecord::SizeFor(written));
            record.End();
        }
    }
    // Runs on every path, also after Cancel, so that the getters answer with what the game set
    // last.
    shadow.SetConstantBuffers(start, count, handles);
}

// Filters the range as a whole: one slot that differs or is unknown makes the record carry all
// count handles, and only a range that matches entirely is dropped. The constant buffers, in
// contrast, are filtered slot by slot.
void SetSamplers(Context& context, ShaderStage stage, uint32_t start, uint32_t count,
                 ID3D11SamplerState* const* samplers)
{
    if (!RangeFits(start, count, CloudShaderStage::SamplerSlots)) return;
    CloudShaderStage& shadow = context.stages.Shader(static_cast<uint32_t>(stage));
    uint32_t handles[CloudShaderStage::SamplerSlots];
    HandlesOf(samplers, count, handles);
    // One bit for each slot of the call: start 4 and count 2 give ((1 << 2) - 1) << 4 = 0x30.
    uint32_t rangeMask = count == 0 ? 0 : ((uint32_t(1) << count) - 1) << start;
    // Equal handles prove nothing for a slot marked unknown, so the mask is tested as well. With
    // count 0 the mask is 0 and memcmp compares no bytes, which reads as equal, so an empty call
    // returns here.
    if (!(shadow.samplersUnknown & rangeMask) && std::memcmp(handles, shadow.samplers + start, 4ull * count) == 0)
        return;

    {
        // The braces end the record's lifetime before the shadow is rebound below. Many of the
        // setters that follow have the same shape: compare, record in a scope of its own, then
        // store.
        ContextRecord record(context, FID_CloudContextSetSamplers, SetSamplersRecord::SizeFor(count));
        SetSamplersRecord fixed{};
        fixed.stage = stage;
        fixed.startSlot = start;
        fixed.count = count;
        record.WriteRecord(fixed);
        for (uint32_t i = 0; i < count; ++i) record.PutU32(sizeof(fixed) + 4ull * i, record.NameHandle(handles[i]));
    }
    for (uint32_t i = 0; i < count; ++i) Rebind(shadow.samplers[start + i], handles[i]);
    // Only the bits of this call's range are cleared; a slot outside it stays unknown until a call
    // covers it.
    shadow.samplersUnknown &= ~rangeMask;
}

// Whether resource is bound as an output of the output merger.
bool IsOutput(const CloudOMStage& om, uint32_t resource)
{
    // Empty output slots are stored as 0 too, so without this test a view with no resource would
    // match one of them.
    if (resource == 0) return false;
    // The list holds the resources of render targets and of the output merger's unordered-access
    // views, by slot. The depth-stencil resource is not in it; inputs that share that one are
    // handled by MarkInputsUnknown.
    for (uint32_t i = 0; i < om.outputResourceCount; ++i) {
        if (om.outputResources[i] == resource) return true;
    }
    return false;
}

// Works in three steps: it turns the views into handles and resource handles, sends the slots that
// differ from the shadow in one of two record forms, and then stores the range. The resource
// handles are kept beside the views because the hazard functions below search by resource, not by
// view.
void SetShaderResources(Context& context, ShaderStage stage, uint32_t start, uint32_t count,
                        ID3D11ShaderResourceView* const* views)
{
    if (count == 0 || !RangeFits(start, count, CloudShaderStage::ViewSlots)) return;
    CloudShaderStage& shadow = context.stages.Shader(static_cast<uint32_t>(stage));
    uint32_t handles[CloudShaderStage::ViewSlots];
    uint32_t resources[CloudShaderStage::ViewSlots];
    for (uint32_t i = 0; i < count; ++i) {
        ID3D11ShaderResourceView* view = views ? views[i] : nullptr;
        // Both entries start as 0, so each continue below leaves the slot as unbound in the record
        // as well as in the shadow.
        handles[i] = resources[i] = 0;
        if (!view) continue;
        uint32_t resource = ResourceHandleOfView<D3D11ShaderResourceViewProxy>(view);
        if (resource == 0) CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext: a shader-resource view has no resource.");
        // The device would unbind a view whose resource is bound as an output: it is sent and kept as none.
        if (IsOutput(context.stages.om, resource)) continue;
        handles[i] = CloudClientHandleTable::HandleOf(view);
        resources[i] = resource;
    }
    // The lambda reads the live shadow and is called more than once for a slot, so the shadow must
    // not change until the record is finished. Otherwise the count taken first and the handles
    // written later could disagree.
    auto differs = [&](uint32_t i) { return shadow.ViewUnknown(start + i) || shadow.views[start + i] != handles[i]; };

    // Picks the form of the record. Local mode, or a call of fewer than 4 slots, sends one
    // contiguous run; a longer call in the other mode sends a bit mask and just the changed
    // handles, so that unchanged slots between two changed ones cost nothing.
    if (ContextModeIsLocal() || count < 4) {
        uint32_t first = 0;
        while (first < count && !differs(first)) ++first;
        // If no slot differs, first has run up to count and no record is opened.
        if (first < count) {
            // Trims the unchanged slots off both ends. For start 4 and count 3 with only slot 5
            // changed, first and last are both 1, so the record has startSlot 5 and count 1.
            // Unchanged slots inside the run are still carried. The loop needs no test for finding
            // nothing, as first is known to differ.
            uint32_t last = count - 1;
            while (last > first && !differs(last)) --last;
            uint32_t carried = last - first + 1;
            ContextRecord record(context, FID_CloudContextSetShaderResources,
                                 SetShaderResourcesRecord::SizeFor(carried));
            SetShaderResourcesRecord fixed{};
            fixed.stage = stage;
            fixed.startSlot = start + first;
            fixed.count = carried;
            record.WriteRecord(fixed);
            for (uint32_t i = 0; i < carried; ++i) {
                record.PutU32(sizeof(fixed) + 4ull * i, record.NameHandle(handles[first + i]));
            }
        }
    } else {
        uint32_t carried = 0;
        // A first pass only counts, because the record's size has to be known when it is opened.
        for (uint32_t i = 0; i < count; ++i) carried += differs(i) ? 1 : 0;
        if (carried > 0) {
            ContextRecord record(context, FID_CloudContextSetShaderResourcesMask,
                                 SetShaderResourcesMaskRecord::SizeFor(carried));
            SetShaderResourcesMaskRecord fixed{};
            fixed.stage = stage;
            uint32_t written = 0;
            for (uint32_t i = 0; i < count; ++i) {
                if (!differs(i)) continue;
                uint32_t slot = start + i;
                // The mask has one bit for each view slot, eight to a byte: slot 10 sets bit 2 of
                // byte 1, and slot 15 sets bit 7 of the same byte, which then reads 0x84.
                fixed.slotMask[slot / 8] |= static_cast<uint8_t>(1u << (slot % 8));
                // Handles are packed in rising slot order, so the n-th handle belongs to the n-th
                // set bit of the mask. The written counter, not i, gives the place.
                record.PutU32(sizeof(fixed) + 4ull * written++, record.NameHandle(handles[i]));
            }
            // The fixed part is written last here, since its mask is complete only after the loop.
            record.WriteRecord(fixed);
        }
    }
    // Stores the filtered handles, not the caller's views: a slot dropped because of an output
    // conflict reads back as null from the getter.
    shadow.SetShaderResources(start, count, handles, resources);
}

// Shared by the six stages; a null shader unbinds the stage. The stage methods do not pass on
// class instances, so two calls that differ only in those count as the same bind here.
void SetShader(Context& context, ShaderStage stage, const void* shader)
{
    CloudShaderStage& shadow = context.stages.Shader(static_cast<uint32_t>(stage));
    uint32_t handle = CloudClientHandleTable::HandleOf(shader);
    // The flag overrides the comparison: while the shader is unknown even an equal handle is sent,
    // and a completed send clears the flag.
    if (!shadow.shaderUnknown && shadow.shader == handle) return;
    {
        ContextRecord record(context, FID_CloudContextSetShader, sizeof(SetShaderRecord));
        SetShaderRecord fixed{};
        fixed.stage = stage;
        fixed.shader = record.NameHandle(handle);
        record.WriteRecord(fixed);
    }
    Rebind(shadow.shader, handle);
    shadow.shaderUnknown = false;
}

// Answers a getter for any kind of slot array. Entries past the end of the stored array come back
// as null instead of failing the call, so the caller's array is filled for the whole count.
template <typename T>
void GetSlots(const uint32_t* stored, uint32_t slots, uint32_t start, uint32_t count, T** out)
{
    if (!out) return;
    for (uint32_t i = 0; i < count; ++i) {
        // The sum is made in 64 bits because start comes unchecked from the game: with start
        // 0xFFFFFFFF and i 1, a 32-bit sum would wrap to 0 and hand out slot 0.
        uint64_t slot = uint64_t(start) + i;
        out[i] = slot < slots ? HandOut<T>(stored[slot]) : nullptr;
    }
}

template <typename T>
void GetShader(Context& context, ShaderStage stage, T** shader, ID3D11ClassInstance** instances, UINT* count)
{
    if (shader) *shader = HandOut<T>(context.stages.Shader(static_cast<uint32_t>(stage)).shader);
    // Class instances are never kept: an array of room for at least one gets a null first entry.
    if (instances && count && *count > 0) *instances = nullptr;
    // The count is cleared last, because the line above still reads the caller's capacity from it.
    if (count) *count = 0;
}

// A resource that a binding lets the GPU write has its shader-resource slots, in every stage, marked unknown: the
// device may have unbound them, so their next bind is sent. They stay in the shadow, since some bindings of the
// same resource are legal (a read-only depth view).
void MarkInputsUnknown(Context& context, uint32_t resource)
{
    // An empty binding has no inputs to mark, and OutsideTableHandle is passed over in the same
    // way; both could otherwise match stored entries.
    if (resource == 0 || resource == OutsideTableHandle) return;
    for (CloudShaderStage* stage : context.stages.shaders) {
        for (uint32_t slot = 0; slot < CloudShaderStage::ViewSlots; ++slot) {
            // Only the flag changes. The view handle stays, so a getter still returns it, while
            // ViewUnknown makes the next bind of the same view count as different and go out.
            if (stage->resources[slot] == resource) stage->MarkViewUnknown(slot);
        }
    }
}

// Stores the output resources and takes out of the shadow every input that the device unbinds for them: views of
// those resources in the six stages and stream-output targets of those buffers. Sends nothing.
void UnbindHazards(Context& context, const uint32_t* outputs, uint32_t count)
{
    // Must run after CollectRenderTargets, which for the keep value still reads the old
    // outputResources, and before StoreRenderTargets, which leaves that array alone. Nothing needs
    // to be sent, because the device does the same unbinding when it receives the new outputs.
    CloudOMStage& om = context.stages.om;
    // Slots past count are zeroed so that no former output stays behind. IsOutput relies on this
    // list when shader resources are bound later.
    for (uint32_t i = 0; i < CloudOMStage::RenderTargetSlots; ++i) om.outputResources[i] = i < count ? outputs[i] : 0;
    om.outputResourceCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t output = outputs[i];
        // As a signed number, 0 and every value with the top bit set are not positive. They are
        // passed over, so they never clear an input.
        if (static_cast<int32_t>(output) <= 0) continue;
        CloudSOStage& so = context.stages.so;
        for (uint32_t t = 0; t < CloudSOStage::TargetSlots; ++t) {
            if (so.targets[t] != output) continue;
            // The slot is cleared by a plain assignment, so the reference it held has to be
            // dropped by hand on the next line. The views below go through Rebind instead.
            so.targets[t] = so.offsets[t] = 0;
            DropHandle(output);
        }
        for (CloudShaderStage* stage : context.stages.shaders) {
            for (uint32_t slot = 0; slot < CloudShaderStage::ViewSlots; ++slot) {
                if (stage->resources[slot] != output) continue;
                // The resource is cleared together with its view; the two arrays describe the same
                // slot and must agree, or a later search would match an empty slot.
                stage->resources[slot] = 0;
                Rebind(stage->views[slot], 0);
            }
        }
    }
}

// The render-target part of both output-merger setters: views, their resources and the depth-stencil view,
// from the call or, for the keep value, from the shadow.
struct RenderTargets {
    // The number of entries in use in both arrays, never the keep value: CollectRenderTargets has
    // replaced that by the stored count.
    uint32_t count = 0;
    uint32_t views[CloudOMStage::RenderTargetSlots] = {};
    // Runs parallel to views: entry i is the resource behind view i, or 0 where no view is bound.
    uint32_t resources[CloudOMStage::RenderTargetSlots] = {};
    uint32_t depthStencil = 0;
    uint32_t depthStencilResource = 0;
};

// Only reads the shadow and fills out, so a caller can still give up without having changed
// anything. It returns false for one reason, too many targets, and both setters then drop the
// whole call.
bool CollectRenderTargets(const Context& context, uint32_t count, ID3D11RenderTargetView* const* views,
                          ID3D11DepthStencilView* depthStencil, RenderTargets& out)
{
    const CloudOMStage& om = context.stages.om;
    // The keep value is 0xFFFFFFFF, so it has to be recognised before the range test below, which
    // would reject it.
    if (count == D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL) {
        out.count = om.renderTargetCount;
        for (uint32_t i = 0; i < out.count; ++i) {
            out.views[i] = om.renderTargets[i];
            // The target resources are read from outputResources, where the render targets take
            // the first slots and so share their index with renderTargets.
            out.resources[i] = om.outputResources[i];
        }
        out.depthStencil = om.depthStencilView;
        out.depthStencilResource = om.depthStencilResource;
        return true;
    }
    if (count > CloudOMStage::RenderTargetSlots) return false;
    out.count = count;
    for (uint32_t i = 0; i < count; ++i) {
        // A null array with a count above 0 gives that many empty targets; the count itself is
        // kept.
        ID3D11RenderTargetView* view = views ? views[i] : nullptr;
        out.views[i] = CloudClientHandleTable::HandleOf(view);
        out.resources[i] = view ? ResourceHandleOfView<D3D11RenderTargetViewProxy>(view) : 0;
    }
    out.depthStencil = CloudClientHandleTable::HandleOf(depthStencil);
    out.depthStencilResource = depthStencil ? ResourceHandleOfView<D3D11DepthStencilViewProxy>(depthStencil) : 0;
    return true;
}

// The last step of both output-merger setters. It does not touch outputResources, which
// UnbindHazards has already written.
void StoreRenderTargets(Context& context, const RenderTargets& targets)
{
    CloudOMStage& om = context.stages.om;
    for (uint32_t i = 0; i < CloudOMStage::RenderTargetSlots; ++i) {
        // Goes over all slots, not just the new ones: setting 2 targets after 4 must release the
        // handles in slots 2 and 3.
        Rebind(om.renderTargets[i], i < targets.count ? targets.views[i] : 0);
    }
    Rebind(om.depthStencilView, targets.depthStencil);
    om.depthStencilResource = targets.depthStencilResource;
    om.renderTargetCount = targets.count;
    // The depth-stencil resource gets the milder treatment: its inputs are marked and not removed,
    // since a read-only depth view may legally share its resource with a shader input.
    MarkInputsUnknown(context, targets.depthStencilResource);
}

}  // namespace

// ---- Input assembler

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
    // A reference, not a copy: the comparison, the rebinding and the clearing of the unknown bit
    // all act on the context's own shadow.
    CloudIAStage& ia = Data().stages.ia;
    uint32_t handle = CloudClientHandleTable::HandleOf(buffer);
    // Buffer, format and offset form one state with one unknown bit. A change of the offset alone
    // sends all three again.
    if (!(ia.unknown & CloudIAStage::IndexBufferUnknown) && ia.indexBuffer == handle &&
        ia.indexFormat == static_cast<uint32_t>(format) && ia.indexOffset == offset) {
        return;
    }
    {
        ContextRecord record(Data(), FID_CloudContextIASetIndexBuffer, sizeof(IASetIndexBufferRecord));
        IASetIndexBufferRecord fixed{};
        fixed.buffer = record.NameHandle(handle);
        fixed.format = static_cast<uint32_t>(format);
        fixed.offset = offset;
        record.WriteRecord(fixed);
    }
    // Only the buffer is a handle and goes through Rebind; format and offset are plain values.
    Rebind(ia.indexBuffer, handle);
    ia.indexFormat = static_cast<uint32_t>(format);
    ia.indexOffset = offset;
    ia.unknown &= ~CloudIAStage::IndexBufferUnknown;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IASetInputLayout(ID3D11InputLayout* layout)
{
    CloudIAStage& ia = Data().stages.ia;
    uint32_t handle = CloudClientHandleTable::HandleOf(layout);
    // Each part of the input assembler has a bit of its own in unknown, so an unknown topology
    // does not force the layout to be sent.
    if (!(ia.unknown & CloudIAStage::InputLayoutUnknown) && ia.inputLayout == handle) return;
    {
        ContextRecord record(Data(), FID_CloudContextIASetInputLayout, sizeof(IASetInputLayoutRecord));
        IASetInputLayoutRecord fixed{};
        fixed.inputLayout = record.NameHandle(handle);
        record.WriteRecord(fixed);
    }
    Rebind(ia.inputLayout, handle);
    ia.unknown &= ~CloudIAStage::InputLayoutUnknown;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    CloudIAStage& ia = Data().stages.ia;
    // The topology is a plain number: there is no handle to name in the record and nothing to
    // rebind afterwards.
    if (!(ia.unknown & CloudIAStage::TopologyUnknown) && ia.topology == static_cast<uint32_t>(topology)) return;
    {
        ContextRecord record(Data(), FID_CloudContextIASetPrimitiveTopology, sizeof(IASetPrimitiveTopologyRecord));
        IASetPrimitiveTopologyRecord fixed{};
        fixed.topology = static_cast<uint32_t>(topology);
        record.WriteRecord(fixed);
    }
    ia.topology = static_cast<uint32_t>(topology);
    ia.unknown &= ~CloudIAStage::TopologyUnknown;
}

// Brings both forms of the call, unbinding everything and setting a range, to one set of local
// arrays, so that the filter, the record and the store below need only one path.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers,
                                                                   const UINT* strides, const UINT* offsets)
{
    constexpr uint32_t slots = CloudIAStage::VertexBufferSlots;
    // The arrays start zeroed because the unbind-all path does not fill them: its zeros are the
    // handles, strides and offsets to send.
    uint32_t handles[slots] = {};
    uint32_t newStrides[slots] = {};
    uint32_t newOffsets[slots] = {};
    if (count == 0 || !buffers) {
        // The call unbinds every slot.
        start = 0;
        // Taking the full range makes the code below compare, send and clear all slots like those
        // of any other call.
        count = slots;
    } else {
        if (!RangeFits(start, count, slots)) return;
        // Missing strides or offsets are reported, but the call goes on with zeros in their place.
        if (!strides || !offsets) {
            CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::IASetVertexBuffers: strides or offsets missing.");
        }
        HandlesOf(buffers, count, handles);
        for (uint32_t i = 0; i < count; ++i) {
            newStrides[i] = strides ? strides[i] : 0;
            newOffsets[i] = offsets ? offsets[i] : 0;
        }
    }
    CloudIAStage& ia = Data().stages.ia;
    // A full range needs its own case, since shifting a 32-bit value by 32 is undefined. It can
    // only begin at slot 0, so all bits set is right. Otherwise start 2 and count 3 give 7 << 2 =
    // 0x1C.
    uint32_t rangeMask = count == slots ? 0xFFFFFFFF : ((1u << count) - 1) << start;
    // The call is dropped only if no slot of the range is unknown and all three arrays match. One
    // changed offset sends the whole range with its buffers and strides.
    if (!(ia.vertexBuffersUnknown & rangeMask) && std::memcmp(handles, ia.vertexBuffers + start, 4ull * count) == 0 &&
        std::memcmp(newStrides, ia.strides + start, 4ull * count) == 0 &&
        std::memcmp(newOffsets, ia.offsets + start, 4ull * count) == 0) {
        return;
    }
    {
        ContextRecord record(Data(), FID_CloudContextIASetVertexBuffers, IASetVertexBuffersRecord::SizeFor(count));
        IASetVertexBuffersRecord fixed{};
        fixed.startSlot = start;
        fixed.count = count;
        record.WriteRecord(fixed);
        for (uint32_t i = 0; i < count; ++i) record.NameHandle(handles[i]);
        record.Write(sizeof(fixed), handles, 4ull * count);
        // The record holds three arrays one after the other, handles, strides and offsets, each
        // with count entries; where the later two begin therefore depends on count.
        record.Write(IASetVertexBuffersRecord::StridesAt(count), newStrides, 4ull * count);
        record.Write(IASetVertexBuffersRecord::OffsetsAt(count), newOffsets, 4ull * count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        Rebind(ia.vertexBuffers[start + i], handles[i]);
        ia.strides[start + i] = newStrides[i];
        ia.offsets[start + i] = newOffsets[i];
    }
    ia.vertexBuffersUnknown &= ~rangeMask;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IAGetInputLayout(ID3D11InputLayout** layout)
{
    if (layout) *layout = HandOut<ID3D11InputLayout>(Data().stages.ia.inputLayout);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IAGetVertexBuffers(UINT start, UINT count, ID3D11Buffer** buffers,
                                                                   UINT* strides, UINT* offsets)
{
    const CloudIAStage& ia = Data().stages.ia;
    GetSlots(ia.vertexBuffers, CloudIAStage::VertexBufferSlots, start, count, buffers);
    // Strides and offsets follow the rule of GetSlots: a slot past the end reads as 0, and the
    // 64-bit sum keeps a large start from wrapping. Each output array may be null on its own.
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t slot = uint64_t(start) + i;
        bool inside = slot < CloudIAStage::VertexBufferSlots;
        if (strides) strides[i] = inside ? ia.strides[slot] : 0;
        if (offsets) offsets[i] = inside ? ia.offsets[slot] : 0;
    }
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format,
                                                                 UINT* offset)
{
    const CloudIAStage& ia = Data().stages.ia;
    if (buffer) *buffer = HandOut<ID3D11Buffer>(ia.indexBuffer);
    if (format) *format = static_cast<DXGI_FORMAT>(ia.indexFormat);
    if (offset) *offset = ia.indexOffset;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology)
{
    if (topology) *topology = static_cast<D3D11_PRIMITIVE_TOPOLOGY>(Data().stages.ia.topology);
}

// ---- The shader stages

// The interface type is a macro parameter that cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TEVRA_SHADER_STAGE_METHODS(Prefix, Stage, ShaderInterface)                                                     \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##SetConstantBuffers(UINT start, UINT count,                 \
                                                                               ID3D11Buffer* const* buffers)           \
    {                                                                                                                  \
        SetConstantBuffers(Data(), ShaderStage::Stage, start, count, buffers);                                         \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##SetSamplers(UINT start, UINT count,                        \
                                                                        ID3D11SamplerState* const* samplers)           \
    {                                                                                                                  \
        SetSamplers(Data(), ShaderStage::Stage, start, count, samplers);                                               \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##SetShaderResources(UINT start, UINT count,                 \
                                                                               ID3D11ShaderResourceView* const* views) \
    {                                                                                                                  \
        SetShaderResources(Data(), ShaderStage::Stage, start, count, views);                                           \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##SetShader(ShaderInterface* shader,                         \
                                                                      ID3D11ClassInstance* const*, UINT)               \
    {                                                                                                                  \
        SetShader(Data(), ShaderStage::Stage, shader);                                                                 \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##GetConstantBuffers(UINT start, UINT count,                 \
                                                                               ID3D11Buffer** buffers)                 \
    {                                                                                                                  \
        if (count) {                                                                                                   \
            GetSlots(Data().stages.Shader(uint32_t(ShaderStage::Stage)).constantBuffers,                               \
                     CloudShaderStage::ConstantBufferSlots, start, count, buffers);                                    \
        }                                                                                                              \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##GetSamplers(UINT start, UINT count,                        \
                                                                        ID3D11SamplerState** samplers)                 \
    {                                                                                                                  \
        GetSlots(Data().stages.Shader(uint32_t(ShaderStage::Stage)).samplers, CloudShaderStage::SamplerSlots, start,   \
                 count, samplers);                                                                                     \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##GetShaderResources(UINT start, UINT count,                 \
                                                                               ID3D11ShaderResourceView** views)       \
    {                                                                                                                  \
        GetSlots(Data().stages.Shader(uint32_t(ShaderStage::Stage)).views, CloudShaderStage::ViewSlots, start, count,  \
                 views);                                                                                               \
    }                                                                                                                  \
    void STDMETHODCALLTYPE D3D11DeviceContextProxy::Prefix##GetShader(ShaderInterface** shader,                        \
                                                                      ID3D11ClassInstance** instances, UINT* count)    \
    {                                                                                                                  \
        GetShader(Data(), ShaderStage::Stage, shader, instances, count);                                               \
    }

// Each use defines eight methods, four setters and four getters, that forward to the shared bodies
// above. Prefix forms the method names, while Stage names the enumerator whose number selects the
// shadow, so the two must agree: a wrong Stage would compile and bind to another stage. The
// setters leave the class-instance arguments unnamed and drop them.
TEVRA_SHADER_STAGE_METHODS(VS, VS, ID3D11VertexShader)
TEVRA_SHADER_STAGE_METHODS(HS, HS, ID3D11HullShader)
TEVRA_SHADER_STAGE_METHODS(DS, DS, ID3D11DomainShader)
TEVRA_SHADER_STAGE_METHODS(GS, GS, ID3D11GeometryShader)
TEVRA_SHADER_STAGE_METHODS(PS, PS, ID3D11PixelShader)
TEVRA_SHADER_STAGE_METHODS(CS, CS, ID3D11ComputeShader)
#undef TEVRA_SHADER_STAGE_METHODS
// NOLINTEND(bugprone-macro-parentheses)

void STDMETHODCALLTYPE D3D11DeviceContextProxy::CSSetUnorderedAccessViews(UINT start, UINT count,
                                                                          ID3D11UnorderedAccessView* const* views,
                                                                          const UINT* initialCounts)
{
    // Unlike the shader-resource setter, this one does not filter: a repeated bind may carry
    // initial counts that reset the hidden counters of the views, so an equal handle does not mean
    // that nothing changes.
    constexpr uint32_t slots = CloudComputeShaderStage::UnorderedAccessSlots;
    if (!RangeFits(start, count, slots)) return;
    D3D11DeviceContextProxyData& context = Data();
    uint32_t handles[slots] = {};
    uint32_t resources[slots] = {};
    for (uint32_t i = 0; i < count; ++i) {
        ID3D11UnorderedAccessView* view = views ? views[i] : nullptr;
        handles[i] = CloudClientHandleTable::HandleOf(view);
        ID3D11Resource* resource = ResourceOfView<D3D11UnorderedAccessViewProxy>(view);
        resources[i] = CloudClientHandleTable::HandleOf(resource);
        // A resource bound here can be written by the GPU, so it is marked for each view of the
        // call.
        MarkShadowDiverged(resource);
    }
    // The counts are optional as a whole. The flag decides the record's size, whether the array is
    // written and whether the shadow's counts are replaced.
    bool withCounts = initialCounts != nullptr;
    {
        ContextRecord record(context, FID_CloudContextCSSetUnorderedAccessViews,
                             CSSetUnorderedAccessViewsRecord::SizeFor(count, withCounts));
        CSSetUnorderedAccessViewsRecord fixed{};
        fixed.stage = ShaderStage::CS;
        fixed.startSlot = start;
        fixed.count = count;
        fixed.hasInitialCounts = withCounts ? 1 : 0;
        record.WriteRecord(fixed);
        for (uint32_t i = 0; i < count; ++i) record.NameHandle(handles[i]);
        record.Write(sizeof(fixed), handles, 4ull * count);
        if (withCounts)
            record.Write(CSSetUnorderedAccessViewsRecord::InitialCountsAt(count), initialCounts, 4ull * count);
    }
    CloudComputeShaderStage& cs = context.stages.cs;
    for (uint32_t i = 0; i < count; ++i) {
        Rebind(cs.unorderedAccessViews[start + i], handles[i]);
        cs.uavResources[start + i] = resources[i];
        // Without counts the stored ones stay as they were. The caller's array is read for the
        // whole range, so it must have count entries.
        if (withCounts) cs.initialCounts[start + i] = initialCounts[i];
        // The inputs are only marked, not taken out of the shadow: a getter still returns the
        // view, and its next bind goes out even with an equal handle.
        MarkInputsUnknown(context, resources[i]);
    }
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::CSGetUnorderedAccessViews(UINT start, UINT count,
                                                                          ID3D11UnorderedAccessView** views)
{
    GetSlots(Data().stages.cs.unorderedAccessViews, CloudComputeShaderStage::UnorderedAccessSlots, start, count, views);
}

// ---- Stream output and rasterizer

void STDMETHODCALLTYPE D3D11DeviceContextProxy::SOSetTargets(UINT count, ID3D11Buffer* const* targets,
                                                             const UINT* offsets)
{
    // Sent without a comparison, because binding the same buffer again with an offset moves the
    // place where writing starts, and an equal handle and offset would hide that.
    if (count > CloudSOStage::TargetSlots) return;
    D3D11DeviceContextProxyData& context = Data();
    uint32_t handles[CloudSOStage::TargetSlots] = {};
    uint32_t newOffsets[CloudSOStage::TargetSlots] = {};
    HandlesOf(targets, count, handles);
    // Missing offsets become zeros, so the record always has both arrays at full count.
    for (uint32_t i = 0; i < count; ++i) newOffsets[i] = offsets ? offsets[i] : 0;
    {
        ContextRecord record(context, FID_CloudContextSOSetTargets, SOSetTargetsRecord::SizeFor(count));
        SOSetTargetsRecord fixed{};
        fixed.count = count;
        record.WriteRecord(fixed);
        for (uint32_t i = 0; i < count; ++i) record.NameHandle(handles[i]);
        record.Write(sizeof(fixed), handles, 4ull * count);
        record.Write(SOSetTargetsRecord::OffsetsAt(count), newOffsets, 4ull * count);
    }
    // The shadow gets the zero-filled local arrays, which have an entry for each target slot, and
    // not the caller's, which may be null or shorter.
    context.stages.so.SetTargets(count, handles, newOffsets);
    for (uint32_t i = 0; i < count; ++i) {
        if (targets && targets[i]) MarkShadowDiverged(targets[i]);
        // Views of a stream-output buffer may have been unbound by the device, so their slots are
        // marked in all stages. A null target gives handle 0, which MarkInputsUnknown ignores.
        MarkInputsUnknown(context, handles[i]);
    }
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::SOGetTargets(UINT count, ID3D11Buffer** targets)
{
    // This getter has no start slot, so it reads from 0; a count above the number of targets fills
    // the rest with null.
    GetSlots(Data().stages.so.targets, CloudSOStage::TargetSlots, 0, count, targets);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::RSSetState(ID3D11RasterizerState* state)
{
    CloudRSStage& rs = Data().stages.rs;
    uint32_t handle = CloudClientHandleTable::HandleOf(state);
    // A null state has handle 0 and is compared like any other, so setting the default state twice
    // sends it once.
    if (!rs.stateUnknown && rs.rasterizerState == handle) return;
    {
        ContextRecord record(Data(), FID_CloudContextRSSetState, sizeof(RSSetStateRecord));
        RSSetStateRecord fixed{};
        fixed.rasterizerState = record.NameHandle(handle);
        record.WriteRecord(fixed);
    }
    Rebind(rs.rasterizerState, handle);
    rs.stateUnknown = false;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports)
{
    // A null array is accepted only together with count 0, which is a valid call that clears the
    // viewports and is sent like the rest.
    if (count > CloudRSStage::ViewportSlots || (count && !viewports)) return;
    {
        ContextRecord record(Data(), FID_CloudContextRSSetViewports, RSSetViewportsRecord::SizeFor(count));
        RSSetViewportsRecord fixed{};
        fixed.count = count;
        record.WriteRecord(fixed);
        // The caller's array is copied into the record as raw bytes, so the entry sizes must
        // match; otherwise every entry after the first would be misplaced.
        static_assert(sizeof(D3D11_VIEWPORT) == sizeof(RecordViewport));
        record.Write(sizeof(fixed), viewports, sizeof(RecordViewport) * uint64_t(count));
    }
    Data().stages.rs.SetViewports(count, viewports);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::RSSetScissorRects(UINT count, const D3D11_RECT* rects)
{
    if (count > CloudRSStage::ScissorSlots || (count && !rects)) return;
    {
        ContextRecord record(Data(), FID_CloudContextRSSetScissorRects, RSSetScissorRectsRecord::SizeFor(count));
        RSSetScissorRectsRecord fixed{};
        fixed.count = count;
        record.WriteRecord(fixed);
        static_assert(sizeof(D3D11_RECT) == sizeof(RecordRect));
        record.Write(sizeof(fixed), rects, sizeof(RecordRect) * uint64_t(count));
    }
    CloudRSStage& rs = Data().stages.rs;
    // Entries past the new count keep their old contents. RSGetScissorRects stops at scissorCount,
    // so they are not handed out.
    rs.scissorCount = count;
    for (uint32_t i = 0; i < count; ++i) rs.scissors[i] = rects[i];
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::RSGetState(ID3D11RasterizerState** state)
{
    if (state) *state = HandOut<ID3D11RasterizerState>(Data().stages.rs.rasterizerState);
}

// Without an array the count of stored entries; with one at most the caller's count of them, and that count back.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports)
{
    if (!count) return;
    const CloudRSStage& rs = Data().stages.rs;
    if (!viewports) {
        *count = rs.viewportCount;
        return;
    }
    // With room for 4 and 2 viewports stored, 2 are copied and the count comes back as 2; the
    // caller's last two entries are not written. With room for 1, only the first is copied.
    uint32_t copied = std::min<uint32_t>(*count, rs.viewportCount);
    for (uint32_t i = 0; i < copied; ++i) viewports[i] = rs.viewports[i];
    *count = copied;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::RSGetScissorRects(UINT* count, D3D11_RECT* rects)
{
    if (!count) return;
    const CloudRSStage& rs = Data().stages.rs;
    if (!rects) {
        *count = rs.scissorCount;
        return;
    }
    // The smaller of the two counts protects both sides: the caller's array from being overrun and
    // the shadow's unused entries from being read.
    uint32_t copied = std::min<uint32_t>(*count, rs.scissorCount);
    for (uint32_t i = 0; i < copied; ++i) rects[i] = rs.scissors[i];
    *count = copied;
}

// ---- Output merger

void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4],
                                                                UINT sampleMask)
{
    // A null factor means 1 in all four channels. Putting the array in its place here lets the
    // comparison, the record and the shadow treat both kinds of call alike.
    static constexpr float opaque[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* factor = blendFactor ? blendFactor : opaque;
    CloudOMStage& om = Data().stages.om;
    uint32_t handle = CloudClientHandleTable::HandleOf(state);
    // The factors compare bit for bit, as the renderer would receive them.
    bool sameFactor = true;
    // Comparing as floats would go wrong twice: 0.0 equals -0.0, so that change would be lost, and
    // a NaN never equals itself, so the same state would be sent on every call.
    for (int i = 0; i < 4; ++i)
        sameFactor = sameFactor && std::bit_cast<uint32_t>(om.blendFactor[i]) == std::bit_cast<uint32_t>(factor[i]);
    // State, factor and sample mask share one unknown flag and one record, so a new sample mask
    // alone sends all of them.
    if (!om.blendUnknown && om.blendState == handle && om.sampleMask == sampleMask && sameFactor) return;
    {
        ContextRecord record(Data(), FID_CloudContextOMSetBlendState, sizeof(OMSetBlendStateRecord));
        OMSetBlendStateRecord fixed{};
        fixed.blendState = record.NameHandle(handle);
        std::memcpy(fixed.blendFactor, factor, sizeof(fixed.blendFactor));
        fixed.sampleMask = sampleMask;
        record.WriteRecord(fixed);
    }
    Rebind(om.blendState, handle);
    // The factor is copied, because the pointer belongs to the caller and may not outlive the
    // call. OMGetBlendState answers from this copy.
    std::memcpy(om.blendFactor, factor, sizeof(om.blendFactor));
    om.sampleMask = sampleMask;
    om.blendUnknown = false;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef)
{
    CloudOMStage& om = Data().stages.om;
    uint32_t handle = CloudClientHandleTable::HandleOf(state);
    // The reference value is part of the state here: the same object with stencilRef 1 instead of
    // 0 is a change and is sent.
    if (!om.depthStencilUnknown && om.depthStencilState == handle && om.stencilRef == stencilRef) return;
    {
        ContextRecord record(Data(), FID_CloudContextOMSetDepthStencilState, sizeof(OMSetDepthStencilStateRecord));
        OMSetDepthStencilStateRecord fixed{};
        fixed.depthStencilState = record.NameHandle(handle);
        fixed.stencilRef = stencilRef;
        record.WriteRecord(fixed);
    }
    Rebind(om.depthStencilState, handle);
    om.stencilRef = stencilRef;
    om.depthStencilUnknown = false;
}

// Runs in a fixed order: collect the new targets, remove the inputs they displace, send the
// record, store the targets. It does not filter, so a repeated call is sent again.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                                                   ID3D11DepthStencilView* depthStencil)
{
    D3D11DeviceContextProxyData& context = Data();
    RenderTargets targets;
    if (!CollectRenderTargets(context, count, views, depthStencil, targets)) return;
    // Inputs are cleared even if the game sets them again right after. Their slots then hold 0 in
    // the shadow, so that later bind differs and is sent.
    UnbindHazards(context, targets.resources, targets.count);
    {
        ContextRecord record(context, FID_CloudContextOMSetRenderTargets,
                             OMSetRenderTargetsRecord::SizeFor(targets.count));
        OMSetRenderTargetsRecord fixed{};
        // With the keep value this is the stored count, so the record always lists its targets and
        // has no keep form.
        fixed.count = targets.count;
        fixed.depthStencilView = record.NameHandle(targets.depthStencil);
        record.WriteRecord(fixed);
        for (uint32_t i = 0; i < targets.count; ++i) record.NameHandle(targets.views[i]);
        record.Write(sizeof(fixed), targets.views, 4ull * targets.count);
    }
    StoreRenderTargets(context, targets);
}

// Sets render targets and unordered-access views, which share one row of output slots. Either half
// can be a keep value, which is replaced by the stored bindings, so the record describes both
// halves in full.
void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMSetRenderTargetsAndUnorderedAccessViews(
    UINT renderTargetCount, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depthStencil, UINT uavStart,
    UINT uavCount, ID3D11UnorderedAccessView* const* uavs, const UINT* initialCounts)
{
    constexpr uint32_t slots = CloudOMStage::UnorderedAccessSlots;
    D3D11DeviceContextProxyData& context = Data();
    CloudOMStage& om = context.stages.om;
    RenderTargets targets;
    if (!CollectRenderTargets(context, renderTargetCount, views, depthStencil, targets)) return;

    // Indexed by output slot: targets fill it from 0 and each unordered-access view goes to its
    // own slot. With 1 target and 1 view at slot 3, entries 0 and 3 are set and the gap between
    // them stays 0.
    uint32_t outputs[CloudOMStage::RenderTargetSlots] = {};
    for (uint32_t i = 0; i < targets.count; ++i) outputs[i] = targets.resources[i];
    uint32_t uavHandles[slots] = {};
    // Like the other keep value this is 0xFFFFFFFF, so it is tested before RangeFits could reject
    // it.
    bool keepUavs = uavCount == D3D11_KEEP_UNORDERED_ACCESS_VIEWS;
    if (keepUavs) {
        uavStart = om.uavStartSlot;
        uavCount = om.uavCount;
        for (uint32_t i = 0; i < uavCount; ++i) {
            uavHandles[i] = om.unorderedAccessViews[uavStart + i];
            // The kept resources must be copied now, because UnbindHazards soon overwrites
            // outputResources with this very array.
            outputs[uavStart + i] = om.outputResources[uavStart + i];
        }
    } else {
        // Leaving here is still without effect, since up to this point only local variables have
        // been written.
        if (!RangeFits(uavStart, uavCount, slots)) return;
        for (uint32_t i = 0; i < uavCount; ++i) {
            ID3D11UnorderedAccessView* view = uavs ? uavs[i] : nullptr;
            uavHandles[i] = CloudClientHandleTable::HandleOf(view);
            ID3D11Resource* resource = ResourceOfView<D3D11UnorderedAccessViewProxy>(view);
            outputs[uavStart + i] = CloudClientHandleTable::HandleOf(resource);
            MarkShadowDiverged(resource);
        }
    }
    // Counts that come with the keep value are ignored: uavCount has been replaced by the stored
    // count, for which the caller's array was not made.
    bool withCounts = initialCounts != nullptr && !keepUavs;
    // The count is the end of the highest slot in use, not a sum: 2 targets and 1 view at slot 2
    // give max(2, 3) = 3, while 4 targets and no views give 4.
    UnbindHazards(context, outputs, std::max(targets.count, uavStart + uavCount));
    {
        ContextRecord record(
            context, FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews,
            OMSetRenderTargetsAndUnorderedAccessViewsRecord::SizeFor(targets.count, uavCount, withCounts));
        OMSetRenderTargetsAndUnorderedAccessViewsRecord fixed{};
        fixed.renderTargetCount = targets.count;
        fixed.depthStencilView = record.NameHandle(targets.depthStencil);
        fixed.uavStartSlot = uavStart;
        fixed.uavCount = uavCount;
        fixed.hasInitialCounts = withCounts ? 1 : 0;
        record.WriteRecord(fixed);
        for (uint32_t i = 0; i < targets.count; ++i) record.NameHandle(targets.views[i]);
        for (uint32_t i = 0; i < uavCount; ++i) record.NameHandle(uavHandles[i]);
        record.Write(sizeof(fixed), targets.views, 4ull * targets.count);
        // Targets, views and counts follow each other in the record, so the place of each later
        // array depends on the number of entries before it.
        record.Write(OMSetRenderTargetsAndUnorderedAccessViewsRecord::UavsAt(targets.count), uavHandles,
                     4ull * uavCount);
        if (withCounts) {
            record.Write(OMSetRenderTargetsAndUnorderedAccessViewsRecord::InitialCountsAt(targets.count, uavCount),
                         initialCounts, 4ull * uavCount);
        }
    }
    StoreRenderTargets(context, targets);
    // With the keep value the shadow already holds these views, and their range and counts stay as
    // they are.
    if (!keepUavs) {
        om.uavStartSlot = uavStart;
        om.uavCount = uavCount;
        for (uint32_t i = 0; i < uavCount; ++i) {
            Rebind(om.unorderedAccessViews[uavStart + i], uavHandles[i]);
            if (withCounts) om.initialCounts[uavStart + i] = initialCounts[i];
        }
        // Tells whether the latest explicit set came with counts. When it did not, the array still
        // holds older ones, so it must be read together with this flag.
        om.initialCountsGiven = withCounts ? 1 : 0;
    }
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMGetBlendState(ID3D11BlendState** state, FLOAT blendFactor[4],
                                                                UINT* sampleMask)
{
    const CloudOMStage& om = Data().stages.om;
    // Each output is optional, so a caller can ask for the sample mask alone.
    if (state) *state = HandOut<ID3D11BlendState>(om.blendState);
    if (blendFactor) std::memcpy(blendFactor, om.blendFactor, sizeof(om.blendFactor));
    if (sampleMask) *sampleMask = om.sampleMask;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMGetDepthStencilState(ID3D11DepthStencilState** state,
                                                                       UINT* stencilRef)
{
    const CloudOMStage& om = Data().stages.om;
    if (state) *state = HandOut<ID3D11DepthStencilState>(om.depthStencilState);
    if (stencilRef) *stencilRef = om.stencilRef;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views,
                                                                   ID3D11DepthStencilView** depthStencil)
{
    // With no array and no count for the unordered-access views, the shared getter passes over
    // that half.
    OMGetRenderTargetsAndUnorderedAccessViews(count, views, depthStencil, 0, 0, nullptr);
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::OMGetRenderTargetsAndUnorderedAccessViews(
    UINT renderTargetCount, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depthStencil, UINT uavStart,
    UINT uavCount, ID3D11UnorderedAccessView** uavs)
{
    const CloudOMStage& om = Data().stages.om;
    // Slots past those set last hold 0, so a caller that asks for more targets than are bound gets
    // null for the rest.
    if (views && renderTargetCount > 0) {
        GetSlots(om.renderTargets, CloudOMStage::RenderTargetSlots, 0, renderTargetCount, views);
    }
    if (depthStencil) *depthStencil = HandOut<ID3D11DepthStencilView>(om.depthStencilView);
    // Here uavStart is an absolute output slot, the same index the setter stores under, and not an
    // offset from the first bound view.
    if (uavs && uavCount > 0)
        GetSlots(om.unorderedAccessViews, CloudOMStage::UnorderedAccessSlots, uavStart, uavCount, uavs);
}

}  // namespace tevra
