// The immediate context's work and state: clears, mip generation, resolves, ClearState and Flush, draws,
// dispatches, copies and every state setter. A command that names an object the replay does not have, or whose
// counts leave its record or the pipeline's slots, is skipped; null stays valid where Direct3D unbinds with it.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/CommandBuffer/Records/DrawRecords.h"
#include "Rendering/CommandBuffer/Records/StateRecords.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Rendering/LocalRenderer/ReplayCommon.h"

#include <bit>

namespace tevra::replay {

namespace {

// The stage setters of one shader stage.
struct StageMethods {
    // Each pointer takes the same three arguments whatever the stage (first slot, count, array of
    // interfaces), so one handler can serve six stages by calling through it instead of switching
    // on the stage.
    void (STDMETHODCALLTYPE ID3D11DeviceContext::*constantBuffers)(UINT, UINT, ID3D11Buffer* const*);
    void (STDMETHODCALLTYPE ID3D11DeviceContext::*samplers)(UINT, UINT, ID3D11SamplerState* const*);
    void (STDMETHODCALLTYPE ID3D11DeviceContext::*shaderResources)(UINT, UINT, ID3D11ShaderResourceView* const*);
};

// The row order is part of the command format: the handlers cast record.stage to an integer and
// use it as the index, so the rows must follow the numeric order of ShaderStage. A row out of
// place would bind resources to the wrong stage without any error.
constexpr StageMethods Stages[ShaderStageCount] = {
    {&ID3D11DeviceContext::VSSetConstantBuffers, &ID3D11DeviceContext::VSSetSamplers,
     &ID3D11DeviceContext::VSSetShaderResources},
    {&ID3D11DeviceContext::HSSetConstantBuffers, &ID3D11DeviceContext::HSSetSamplers,
     &ID3D11DeviceContext::HSSetShaderResources},
    {&ID3D11DeviceContext::DSSetConstantBuffers, &ID3D11DeviceContext::DSSetSamplers,
     &ID3D11DeviceContext::DSSetShaderResources},
    {&ID3D11DeviceContext::GSSetConstantBuffers, &ID3D11DeviceContext::GSSetSamplers,
     &ID3D11DeviceContext::GSSetShaderResources},
    {&ID3D11DeviceContext::PSSetConstantBuffers, &ID3D11DeviceContext::PSSetSamplers,
     &ID3D11DeviceContext::PSSetShaderResources},
    {&ID3D11DeviceContext::CSSetConstantBuffers, &ID3D11DeviceContext::CSSetSamplers,
     &ID3D11DeviceContext::CSSetShaderResources},
};

// A constant-buffer mask with a bit at or above this position is rejected, so bits 0 to 13 are the
// usable ones.
constexpr uint32_t ConstantBufferSlots = 14;
// This limit and those below size the local arrays of the handlers and also bound the counts read
// from records. The check has to come before an array is filled, since a count is taken from the
// command as it stands.
constexpr uint32_t SamplerSlots = D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
constexpr uint32_t ShaderResourceSlots = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
constexpr uint32_t VertexBufferSlots = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
constexpr uint32_t UnorderedAccessSlots = D3D11_PS_CS_UAV_REGISTER_COUNT;
constexpr uint32_t StreamOutputSlots = D3D11_SO_BUFFER_SLOT_COUNT;
constexpr uint32_t ViewportSlots = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;

// Tells whether slots start to start + count - 1 exist. Testing count first keeps slots - count
// from wrapping, and no sum is formed that could overflow. With 14 slots, start 12 and count 2
// pass (12 <= 12), start 13 and count 2 fail, and an empty range at start 14 passes.
bool FitsSlots(uint64_t start, uint64_t count, uint32_t slots)
{
    return count <= slots && start <= slots - count;
}

// Looks up count handles (read from the command at offset) as Interface; false when they leave the command.
template <typename Interface, size_t Slots>
bool LookupHandles(LocalRenderContext& context, const CommandView& command, uint64_t offset, uint32_t count,
                   ComPtr<Interface> (&held)[Slots], Interface* (&raw)[Slots])
{
    // Slots is deduced from the caller's arrays, so the count check here protects all three arrays
    // at once. On failure neither held nor raw has been touched.
    Handle handles[Slots] = {};
    if (count > Slots || !ReadArray(command, offset, count, handles)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // held owns a reference to each object while raw is the plain array that Direct3D takes.
        // Both belong to the caller, so the objects stay alive across the device call. Entries
        // past count keep the caller's null.
        held[i] = context.handles.Lookup<Interface>(handles[i]);
        raw[i] = held[i].Get();
    }
    return true;
}

// A resource that a command reads or writes directly: bound format-cast views on it give their drawing back first.
ComPtr<ID3D11Resource> DirectResource(LocalRenderContext& context, Handle handle)
{
    ComPtr<ID3D11Resource> resource = context.handles.Lookup<ID3D11Resource>(handle);
    // This matters for a destination too. A copy or resolve may write just part of it, and
    // CopyInBoundCasts afterwards refreshes the cast copies from the resource; drawing not brought
    // back first would be lost there.
    if (resource) CopyBackBoundCasts(context, resource.Get());
    return resource;
}

bool IsBound(const LocalRenderContext& context, Handle view)
{
    // NoHandle is ruled out before the search, so an empty slot in the list cannot make a missing
    // view count as bound.
    return view != NoHandle && std::find(context.boundRenderTargets.begin(), context.boundRenderTargets.end(), view) !=
                                   context.boundRenderTargets.end();
}

// D3DPERF markers come from the system's d3d9 at run time, so that a forwarding d3d9 beside the game makes no import
// cycle; without it the marks are left out.
using BeginEventFunction = int(WINAPI*)(DWORD colour, LPCWSTR name);
using EndEventFunction = int(WINAPI*)();

struct PerfMarkers {
    // Both stay null when the library or its exports cannot be found, so a caller tests each
    // pointer before calling it.
    BeginEventFunction begin = nullptr;
    EndEventFunction end = nullptr;
};

const PerfMarkers& GetPerfMarkers()
{
    // The lookup runs once, on the first dispatch; later calls return the same result, including a
    // failed one. Initialisation of a function-local static is thread-safe in C++.
    static const PerfMarkers markers = [] {
        PerfMarkers found;
        char path[MAX_PATH];
        UINT length = GetSystemDirectoryA(path, MAX_PATH);
        // sizeof counts the terminating null, so the suffix needs 10 bytes and the directory may
        // have at most 250 characters in a buffer of 260. The same test catches a directory that
        // did not fit, because the call then returns the size it would need instead of the length
        // written.
        if (length == 0 || length + sizeof("\\d3d9.dll") > MAX_PATH) return found;
        lstrcatA(path, "\\d3d9.dll");
        // The full system path keeps the loader from picking up a d3d9.dll in the game's folder.
        // The module is not released here, so the function pointers remain usable after this
        // scope.
        if (HMODULE library = LoadLibraryA(path)) {
            found.begin = reinterpret_cast<BeginEventFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "D3DPERF_BeginEvent")));
            found.end = reinterpret_cast<EndEventFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "D3DPERF_EndEvent")));
        }
        return found;
    }();
    return markers;
}

constexpr DWORD DispatchColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000,
                                     0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0x000000};
// Shared by all contexts and counted atomically, because it lives outside any one of them. It
// affects nothing but the colour of the marks.
std::atomic<uint32_t> DispatchCount{0};

}  // namespace

// As in the handlers below, a skipped command returns true just like a replayed one, so the result
// does not tell whether the device was called.
bool ClearRenderTargetView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    ClearRenderTargetViewRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11RenderTargetView> view = context.handles.Lookup<ID3D11RenderTargetView>(record.renderTargetView);
    if (!view) return true;
    context.replayContext->ClearRenderTargetView(view.Get(), record.color);
    // An unbound cast view clears its copy, which nothing else would bring back to the resource.
    HandleEntry* entry = context.handles.Find(record.renderTargetView);
    // A bound cast view needs no copy here: its clear stays in the copy and reaches the resource
    // with the rest of its drawing, when the view is unbound or the resource is next used
    // directly.
    if (entry && entry->castCopy && !IsBound(context, record.renderTargetView)) {
        context.replayContext->CopyResource(entry->castCopy->resource.Get(), entry->castCopy->copy.Get());
    }
    return true;
}

bool ClearDepthStencilView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    ClearDepthStencilViewRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11DepthStencilView> view = context.handles.Lookup<ID3D11DepthStencilView>(record.depthStencilView);
    if (view) {
        // Direct3D takes an 8-bit stencil value, so just the low byte of the wider field is used:
        // 0x1FF clears to 0xFF.
        context.replayContext->ClearDepthStencilView(view.Get(), record.clearFlags, record.depth,
                                                     static_cast<UINT8>(record.stencil & 0xFF));
    }
    return true;
}

bool ClearUnorderedAccessView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    ClearUnorderedAccessViewRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11UnorderedAccessView> view =
        context.handles.Lookup<ID3D11UnorderedAccessView>(record.unorderedAccessView);
    if (!view) return true;
    // The record carries four 32-bit words for either kind. For Float they are the bit patterns of
    // floats and must be reinterpreted, not converted: the word 0x3F800000 becomes 1.0, where a
    // numeric cast would give about 1.07 billion. Any other kind is passed on as integers.
    if (record.kind == ClearValueKind::Float) {
        const FLOAT values[4] = {std::bit_cast<float>(record.values[0]), std::bit_cast<float>(record.values[1]),
                                 std::bit_cast<float>(record.values[2]), std::bit_cast<float>(record.values[3])};
        context.replayContext->ClearUnorderedAccessViewFloat(view.Get(), values);
    } else {
        context.replayContext->ClearUnorderedAccessViewUint(view.Get(), record.values);
    }
    return true;
}

bool GenerateMips(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    GenerateMipsRecord record;
    if (!ReadRecord(command, record)) return true;
    if (auto view = context.handles.Lookup<ID3D11ShaderResourceView>(record.shaderResourceView)) {
        context.replayContext->GenerateMips(view.Get());
    }
    return true;
}

bool ResolveSubresource(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    ResolveSubresourceRecord record;
    if (!ReadRecord(command, record)) return true;
    // Both resources are brought up to date before the null check, so a missing partner still
    // leaves the existing one with its pending drawing copied back. That changes no bindings.
    ComPtr<ID3D11Resource> destination = DirectResource(context, record.dstResource);
    ComPtr<ID3D11Resource> source = DirectResource(context, record.srcResource);
    if (!destination || !source) return true;
    context.replayContext->ResolveSubresource(destination.Get(), record.dstSubresource, source.Get(),
                                              record.srcSubresource, static_cast<DXGI_FORMAT>(record.format));
    // The device wrote the resource itself, while bound cast views draw into separate copies.
    // Without this refresh a later copy-back would overwrite the resolved pixels with the old
    // contents.
    CopyInBoundCasts(context, destination.Get());
    return true;
}

bool SimpleFunctionCall(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SimpleFunctionRecord record;
    if (!ReadRecord(command, record)) return true;
    switch (record.function) {
    case SimpleFunction::ClearState:
        // ClearState unbinds every target: their drawing goes back to the resources, and nothing stays bound.
        CopyBackBoundCasts(context);
        // Has to follow the copy-back, which works on the views still bound. The list must also be
        // emptied along with the device state: otherwise IsBound would still report an old view as
        // bound, and clearing that view would not reach its resource.
        context.boundRenderTargets = {};
        context.replayContext->ClearState();
        break;
    case SimpleFunction::Flush:
        context.replayContext->Flush();
        break;
    default:
        CLOUD_ASSERT_NONTERMINATING(L"");
        break;
    }
    return true;
}

bool Draw(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    DrawRecord record;
    if (!ReadRecord(command, record)) return true;
    ID3D11DeviceContext* device = context.replayContext;
    // The meaning of each argument depends on the draw kind, and the words are in the order of the
    // matching Direct3D call. For the two indirect kinds, a[0] is the handle of the argument
    // buffer and a[1] the byte offset in it.
    const uint32_t* a = record.arguments;
    auto indirect = [&]() { return context.handles.Lookup<ID3D11Buffer>(a[0]); };
    switch (record.kind) {
    case DrawKind::DrawAuto:
        device->DrawAuto();
        break;
    case DrawKind::Draw:
        device->Draw(a[0], a[1]);
        break;
    case DrawKind::DrawIndexed:
        // The base vertex is signed but travels as an unsigned word, so 0xFFFFFFFF arrives as -1.
        // The instanced form does the same with a[3].
        device->DrawIndexed(a[0], a[1], static_cast<INT>(a[2]));
        break;
    case DrawKind::DrawIndexedInstanced:
        device->DrawIndexedInstanced(a[0], a[1], a[2], static_cast<INT>(a[3]), a[4]);
        break;
    case DrawKind::DrawIndexedInstancedIndirect:
        // Without its argument buffer the draw is dropped, since there is nothing to read the
        // counts from.
        if (auto buffer = indirect()) device->DrawIndexedInstancedIndirect(buffer.Get(), a[1]);
        break;
    case DrawKind::DrawInstanced:
        device->DrawInstanced(a[0], a[1], a[2], a[3]);
        break;
    case DrawKind::DrawInstancedIndirect:
        if (auto buffer = indirect()) device->DrawInstancedIndirect(buffer.Get(), a[1]);
        break;
    default:
        CLOUD_ASSERT_NONTERMINATING(L"");
        break;
    }
    return true;
}

bool Dispatch(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    DispatchRecord record;
    if (!ReadRecord(command, record)) return true;
    const PerfMarkers& markers = GetPerfMarkers();
    // fetch_add returns the value before the increment, so the first dispatch uses index 1
    // (0x00FF00) and the fourteenth wraps to index 0 (0xFF0000). Relaxed order is enough because
    // no other data depends on the counter.
    uint32_t colour =
        DispatchColours[(DispatchCount.fetch_add(1, std::memory_order_relaxed) + 1) % std::size(DispatchColours)];
    if (markers.begin) markers.begin(colour, L"ProcessContextDispatch");
    // For an indirect dispatch the first two arguments change meaning: a buffer handle and a byte
    // offset instead of group counts. If the buffer is unknown nothing is dispatched, but control
    // still reaches the end marker, so the marks stay paired.
    if (record.indirect == 0) {
        context.replayContext->Dispatch(record.arguments[0], record.arguments[1], record.arguments[2]);
    } else if (auto buffer = context.handles.Lookup<ID3D11Buffer>(record.arguments[0])) {
        context.replayContext->DispatchIndirect(buffer.Get(), record.arguments[1]);
    }
    if (markers.end) markers.end();
    return true;
}

bool CopySubresourceRegion(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CopySubresourceRegionRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Resource> destination = DirectResource(context, record.dstResource);
    ComPtr<ID3D11Resource> source = DirectResource(context, record.srcResource);
    if (!destination || !source) return true;
    const RecordBox& box = record.srcBox;
    // The record has no separate flag for an absent box: six zeros mean the whole source
    // subresource. One nonzero field makes it a real box, so left 0, right 0, bottom 1, back 1 is
    // an empty region and not a full copy.
    bool hasBox = box.left || box.top || box.front || box.right || box.bottom || box.back;
    HandleEntry* to = context.handles.Find(record.dstResource);
    HandleEntry* from = context.handles.Find(record.srcResource);
    // Shadows are CPU-side data kept with a resource's handle entry, and the copy is repeated on
    // them so that they follow the device. It needs valid data in the source and storage in the
    // destination; otherwise just the device copies.
    if (to && from && to->shadow && from->shadow && from->shadow->IsValid() && to->shadow->HasShadow()) {
        // On shadows the copy is one-dimensional: left and right are positions in the source, and
        // no box means all of it.
        uint32_t left = hasBox ? box.left : 0;
        uint32_t right = hasBox ? box.right : from->shadow->Size();
        // A range that leaves either shadow is the device's to refuse; the shadows stay as they are.
        if (left <= right && right <= from->shadow->Size() && record.dstX <= to->shadow->Size() &&
            right - left <= to->shadow->Size() - record.dstX) {
            to->shadow->CopyRegion(record.dstX, *from->shadow, left, right - left);
        }
    }
    D3D11_BOX d3dBox = {box.left, box.top, box.front, box.right, box.bottom, box.back};
    // The device copy runs whether or not the shadows were updated, with null for the box when the
    // whole subresource is meant.
    context.replayContext->CopySubresourceRegion(destination.Get(), record.dstSubresource, record.dstX, record.dstY,
                                                 record.dstZ, source.Get(), record.srcSubresource,
                                                 hasBox ? &d3dBox : nullptr);
    CopyInBoundCasts(context, destination.Get());
    return true;
}

bool CopyResource(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CopyResourceRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Resource> destination = DirectResource(context, record.dstResource);
    ComPtr<ID3D11Resource> source = DirectResource(context, record.srcResource);
    if (!destination || !source) return true;
    HandleEntry* to = context.handles.Find(record.dstResource);
    HandleEntry* from = context.handles.Find(record.srcResource);
    // A whole-resource copy needs equal sizes in Direct3D, so shadows of different sizes are left
    // alone instead of being cut or read past the end.
    if (to && from && to->shadow && from->shadow && from->shadow->IsValid() && to->shadow->HasShadow() &&
        to->shadow->Size() == from->shadow->Size()) {
        to->shadow->SetData(from->shadow->Shadow(), from->shadow->Size());
    }
    context.replayContext->CopyResource(destination.Get(), source.Get());
    CopyInBoundCasts(context, destination.Get());
    return true;
}

bool CopyStructureCount(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CopyStructureCountRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Buffer> buffer = context.handles.Lookup<ID3D11Buffer>(record.dstBuffer);
    ComPtr<ID3D11UnorderedAccessView> view = context.handles.Lookup<ID3D11UnorderedAccessView>(record.srcView);
    // Both objects are required: the view supplies the hidden counter and the buffer receives it
    // at the given byte offset.
    if (buffer && view)
        context.replayContext->CopyStructureCount(buffer.Get(), record.dstAlignedByteOffset, view.Get());
    return true;
}

bool SetIndexBuffer(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    IASetIndexBufferRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Buffer> buffer = context.handles.Lookup<ID3D11Buffer>(record.buffer);
    // There is no null check because a null buffer is how Direct3D unbinds the index buffer. A
    // handle that resolves to nothing therefore unbinds too.
    context.replayContext->IASetIndexBuffer(buffer.Get(), static_cast<DXGI_FORMAT>(record.format), record.offset);
    return true;
}

bool SetInputLayout(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    IASetInputLayoutRecord record;
    if (!ReadRecord(command, record)) return true;
    context.replayContext->IASetInputLayout(context.handles.Lookup<ID3D11InputLayout>(record.inputLayout).Get());
    return true;
}

bool SetPrimitiveTopology(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    IASetPrimitiveTopologyRecord record;
    if (!ReadRecord(command, record)) return true;
    // The number is cast, not translated, so the record must carry Direct3D's own topology values.
    context.replayContext->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(record.topology));
    return true;
}

bool SetVertexBuffers(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    IASetVertexBuffersRecord record;
    // The slot check comes first because the count decides both how much is written to the local
    // arrays and where the strides and offsets are found in the command.
    if (!ReadRecord(command, record) || !FitsSlots(record.startSlot, record.count, VertexBufferSlots)) return true;
    ComPtr<ID3D11Buffer> held[VertexBufferSlots];
    ID3D11Buffer* buffers[VertexBufferSlots] = {};
    UINT strides[VertexBufferSlots], offsets[VertexBufferSlots];
    // The command holds three arrays of count entries: handles straight after the record, then
    // strides and offsets at positions computed from count. All three must be readable before
    // anything is bound, so a short command leaves the earlier bindings whole. Entries past count
    // stay unset and are not read by the device.
    if (!LookupHandles(context, command, sizeof(record), record.count, held, buffers) ||
        !ReadArray(command, IASetVertexBuffersRecord::StridesAt(record.count), record.count, strides) ||
        !ReadArray(command, IASetVertexBuffersRecord::OffsetsAt(record.count), record.count, offsets)) {
        return true;
    }
    context.replayContext->IASetVertexBuffers(record.startSlot, record.count, buffers, strides, offsets);
    return true;
}

bool SetShaderConstants(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SetShaderConstantsRecord record;
    if (!ReadRecord(command, record)) return true;
    uint32_t stage = static_cast<uint32_t>(record.stage);
    // Shifting out the valid bits leaves something just when a slot of 14 or higher is named. This
    // check also limits the bit count below to 14, the size of the arrays.
    if (stage >= ShaderStageCount || (record.slotMask >> ConstantBufferSlots) != 0) return true;
    // The set bits are bound as one run from the lowest: a mask with holes binds consecutive slots.
    uint32_t count = static_cast<uint32_t>(std::popcount(record.slotMask));
    // The mask 0b0110 gives start 1 and count 2; the mask 0b0101 gives start 0 and count 2, so its
    // second handle goes to slot 1. countr_zero of an empty mask would be 32, so the start is set
    // to 14 there and the call binds nothing.
    uint32_t start = record.slotMask ? static_cast<uint32_t>(std::countr_zero(record.slotMask)) : ConstantBufferSlots;
    ComPtr<ID3D11Buffer> held[ConstantBufferSlots];
    ID3D11Buffer* buffers[ConstantBufferSlots] = {};
    if (!LookupHandles(context, command, sizeof(record), count, held, buffers)) return true;
    if (start + count > ConstantBufferSlots) return true;
    (context.replayContext->*Stages[stage].constantBuffers)(start, count, buffers);
    return true;
}

bool SetSamplers(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SetSamplersRecord record;
    if (!ReadRecord(command, record)) return true;
    uint32_t stage = static_cast<uint32_t>(record.stage);
    // The stage is checked because it becomes an index into Stages. An unknown value would read
    // past the table and call through a garbage pointer.
    if (stage >= ShaderStageCount || !FitsSlots(record.startSlot, record.count, SamplerSlots)) return true;
    ComPtr<ID3D11SamplerState> held[SamplerSlots];
    ID3D11SamplerState* samplers[SamplerSlots] = {};
    if (!LookupHandles(context, command, sizeof(record), record.count, held, samplers)) return true;
    (context.replayContext->*Stages[stage].samplers)(record.startSlot, record.count, samplers);
    return true;
}

bool SetShaderResources(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SetShaderResourcesRecord record;
    if (!ReadRecord(command, record)) return true;
    uint32_t stage = static_cast<uint32_t>(record.stage);
    // Direct3D 11 has 128 of these slots per stage, so start 120 with count 8 passes while start
    // 121 with count 8 is skipped. Null entries inside the range are passed on and clear their
    // slots.
    if (stage >= ShaderStageCount || !FitsSlots(record.startSlot, record.count, ShaderResourceSlots)) return true;
    ComPtr<ID3D11ShaderResourceView> held[ShaderResourceSlots];
    ID3D11ShaderResourceView* views[ShaderResourceSlots] = {};
    if (!LookupHandles(context, command, sizeof(record), record.count, held, views)) return true;
    (context.replayContext->*Stages[stage].shaderResources)(record.startSlot, record.count, views);
    return true;
}

bool SetShaderResourcesMask(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&)
{
    CLOUD_ASSERT_NONTERMINATING(L"Not supported!");
    return true;
}

bool SetShader(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SetShaderRecord record;
    if (!ReadRecord(command, record)) return true;
    ID3D11DeviceContext* device = context.replayContext;
    HandleMap& handles = context.handles;
    // This cannot go through the Stages table, because each stage has its own shader interface and
    // setter type. A null shader turns the stage off, and no class instances are passed.
    switch (record.stage) {
    case ShaderStage::VS:
        device->VSSetShader(handles.Lookup<ID3D11VertexShader>(record.shader).Get(), nullptr, 0);
        break;
    case ShaderStage::HS:
        device->HSSetShader(handles.Lookup<ID3D11HullShader>(record.shader).Get(), nullptr, 0);
        break;
    case ShaderStage::DS:
        device->DSSetShader(handles.Lookup<ID3D11DomainShader>(record.shader).Get(), nullptr, 0);
        break;
    case ShaderStage::GS:
        device->GSSetShader(handles.Lookup<ID3D11GeometryShader>(record.shader).Get(), nullptr, 0);
        break;
    case ShaderStage::PS:
        device->PSSetShader(handles.Lookup<ID3D11PixelShader>(record.shader).Get(), nullptr, 0);
        break;
    case ShaderStage::CS:
        device->CSSetShader(handles.Lookup<ID3D11ComputeShader>(record.shader).Get(), nullptr, 0);
        break;
    default:
        CLOUD_ASSERT_NONTERMINATING(L"");
        break;
    }
    return true;
}

bool SetUnorderedAccessViews(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CSSetUnorderedAccessViewsRecord record;
    if (!ReadRecord(command, record) || !FitsSlots(record.startSlot, record.count, UnorderedAccessSlots)) return true;
    ComPtr<ID3D11UnorderedAccessView> held[UnorderedAccessSlots];
    ID3D11UnorderedAccessView* views[UnorderedAccessSlots] = {};
    UINT initialCounts[UnorderedAccessSlots];
    if (!LookupHandles(context, command, sizeof(record), record.count, held, views)) return true;
    // The initial counts are an optional array after the handles, read just when the record says
    // it is there. Without it the device gets null, never the unfilled local array.
    bool counts = record.hasInitialCounts != 0;
    if (counts && !ReadArray(command, CSSetUnorderedAccessViewsRecord::InitialCountsAt(record.count), record.count,
                             initialCounts)) {
        return true;
    }
    context.replayContext->CSSetUnorderedAccessViews(record.startSlot, record.count, views,
                                                     counts ? initialCounts : nullptr);
    return true;
}

bool SetStreamOutputTargets(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SOSetTargetsRecord record;
    // Stream output is always set from slot 0, so the count alone is compared with the limit.
    if (!ReadRecord(command, record) || record.count > StreamOutputSlots) return true;
    ComPtr<ID3D11Buffer> held[StreamOutputSlots];
    ID3D11Buffer* buffers[StreamOutputSlots] = {};
    UINT offsets[StreamOutputSlots];
    if (!LookupHandles(context, command, sizeof(record), record.count, held, buffers) ||
        !ReadArray(command, SOSetTargetsRecord::OffsetsAt(record.count), record.count, offsets)) {
        return true;
    }
    context.replayContext->SOSetTargets(record.count, buffers, offsets);
    return true;
}

bool SetScissorRects(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    RSSetScissorRectsRecord record;
    D3D11_RECT rects[ViewportSlots];
    // The rectangles are copied from the command as raw bytes into the Direct3D type. The assert
    // compares sizes only, so the field order of RecordRect must be kept equal to D3D11_RECT by
    // whoever changes it.
    static_assert(sizeof(D3D11_RECT) == sizeof(RecordRect));
    if (!ReadRecord(command, record) || record.count > ViewportSlots ||
        !ReadArray(command, sizeof(record), record.count, rects)) {
        return true;
    }
    context.replayContext->RSSetScissorRects(record.count, rects);
    return true;
}

bool SetRasterizerState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    RSSetStateRecord record;
    if (!ReadRecord(command, record)) return true;
    context.replayContext->RSSetState(context.handles.Lookup<ID3D11RasterizerState>(record.rasterizerState).Get());
    return true;
}

bool SetViewports(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    RSSetViewportsRecord record;
    D3D11_VIEWPORT viewports[ViewportSlots];
    static_assert(sizeof(D3D11_VIEWPORT) == sizeof(RecordViewport));
    // A count of 0 reads nothing, passes, and is handed to the device as an empty set. The
    // viewports are raw bytes as well, so their fields must match the Direct3D type in order and
    // not just in size.
    if (!ReadRecord(command, record) || record.count > ViewportSlots ||
        !ReadArray(command, sizeof(record), record.count, viewports)) {
        return true;
    }
    context.replayContext->RSSetViewports(record.count, viewports);
    return true;
}

bool SetBlendState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    OMSetBlendStateRecord record;
    if (!ReadRecord(command, record)) return true;
    // A null state selects Direct3D's default blending, and the factor and sample mask are applied
    // with it either way.
    context.replayContext->OMSetBlendState(context.handles.Lookup<ID3D11BlendState>(record.blendState).Get(),
                                           record.blendFactor, record.sampleMask);
    return true;
}

bool SetDepthStencilState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    OMSetDepthStencilStateRecord record;
    if (!ReadRecord(command, record)) return true;
    // Null selects the default depth-stencil state; the reference value is set in the same call.
    context.replayContext->OMSetDepthStencilState(
        context.handles.Lookup<ID3D11DepthStencilState>(record.depthStencilState).Get(), record.stencilRef);
    return true;
}

bool SetRenderTargets(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    OMSetRenderTargetsRecord record;
    constexpr uint32_t slots = LocalRenderContext::RenderTargetSlots;
    if (!ReadRecord(command, record) || record.count > slots) return true;
    Handle handles[slots] = {};
    ComPtr<ID3D11RenderTargetView> held[slots];
    ID3D11RenderTargetView* views[slots] = {};
    // The same handles are read twice on purpose: as plain handles for BindRenderTargets, which
    // tracks bindings by handle, and as interfaces for the device. Both reads come before any
    // change, so a short command disturbs neither the tracked list nor the device.
    if (!ReadArray(command, sizeof(record), record.count, handles) ||
        !LookupHandles(context, command, sizeof(record), record.count, held, views)) {
        return true;
    }
    ComPtr<ID3D11DepthStencilView> depth = context.handles.Lookup<ID3D11DepthStencilView>(record.depthStencilView);
    // Runs before the device bind so that arriving cast views have current contents in their
    // copies before anything draws into them, and leaving ones have given theirs back.
    BindRenderTargets(context, record.count, handles);
    // A cast view draws into its copy: that is what the device binds.
    context.replayContext->OMSetRenderTargets(record.count, views, depth.Get());
    return true;
}

bool SetRenderTargetsAndUnorderedAccessViews(LocalRenderContext& context, const CommandView& command,
                                             CloudClientCommandBuffer&)
{
    OMSetRenderTargetsAndUnorderedAccessViewsRecord record;
    using Record = OMSetRenderTargetsAndUnorderedAccessViewsRecord;
    constexpr uint32_t slots = LocalRenderContext::RenderTargetSlots;
    if (!ReadRecord(command, record)) return true;
    // Direct3D reserves one special count for each group, meaning that its current bindings stay.
    // These are not real counts and must not be used to size a read.
    bool keepTargets = record.renderTargetCount == D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL;
    bool keepUavs = record.uavCount == D3D11_KEEP_UNORDERED_ACCESS_VIEWS;
    // For reading the command a kept group counts as 0 entries, so the arrays that follow move up
    // accordingly. The untouched record fields are still needed for the device call.
    uint32_t targetCount = keepTargets ? 0 : record.renderTargetCount;
    uint32_t uavCount = keepUavs ? 0 : record.uavCount;
    // The start slot of the access views is checked only when they are being replaced. With 8
    // slots, two targets followed by views from slot 2 leave room for six views.
    if (targetCount > slots || (!keepUavs && !FitsSlots(record.uavStartSlot, uavCount, UnorderedAccessSlots))) {
        return true;
    }
    Handle handles[slots] = {};
    ComPtr<ID3D11RenderTargetView> heldTargets[slots];
    ID3D11RenderTargetView* targets[slots] = {};
    ComPtr<ID3D11UnorderedAccessView> heldUavs[UnorderedAccessSlots];
    ID3D11UnorderedAccessView* uavs[UnorderedAccessSlots] = {};
    UINT initialCounts[UnorderedAccessSlots];
    bool counts = !keepUavs && record.hasInitialCounts != 0;
    // The order in the command is target handles, view handles, then the optional initial counts,
    // and each later position depends on the counts before it. Any array that leaves the command
    // skips the whole call before a binding changes.
    if (!ReadArray(command, sizeof(record), targetCount, handles) ||
        !LookupHandles(context, command, sizeof(record), targetCount, heldTargets, targets) ||
        !LookupHandles(context, command, Record::UavsAt(targetCount), uavCount, heldUavs, uavs) ||
        (counts && !ReadArray(command, Record::InitialCountsAt(targetCount, uavCount), uavCount, initialCounts))) {
        return true;
    }
    ComPtr<ID3D11DepthStencilView> depth = context.handles.Lookup<ID3D11DepthStencilView>(record.depthStencilView);
    // When the targets are kept, the tracked list must stay as it is too. Calling this with a
    // count of 0 would record them as unbound while the device goes on drawing into them.
    if (!keepTargets) BindRenderTargets(context, targetCount, handles);
    // The counts come from the record and not from the local variables, since the device has to
    // see the special keep values. A local 0 in their place would unbind the group.
    context.replayContext->OMSetRenderTargetsAndUnorderedAccessViews(
        record.renderTargetCount, targets, depth.Get(), record.uavStartSlot, record.uavCount, keepUavs ? nullptr : uavs,
        counts ? initialCounts : nullptr);
    return true;
}

bool FrameMarker(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    MeasureRecord record;
    // The value is just stored in the context and no device call is made. A command too short for
    // the record leaves the pending value unchanged.
    if (ReadRecord(command, record)) context.SetPendingMeasure(record.measureValue);
    return true;
}

}  // namespace tevra::replay
