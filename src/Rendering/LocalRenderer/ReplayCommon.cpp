/*
 * Helpers shared by the replay's command handlers: the two trivial handlers, the geometry and row
 * copying of texture levels, and the upkeep of cast copies. A cast copy is a second texture that
 * takes a bound view's drawing in place of the view's resource, so the two must be synchronised by
 * hand. The functions here copy in one direction or the other for the views in the context's
 * boundRenderTargets, which BindRenderTargets keeps up to date.
 */
#include "Rendering/LocalRenderer/ReplayCommon.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/CommandBuffer/CommandText.h"

#include <algorithm>
#include <string>

namespace tevra::replay {

namespace {

// Where the refusal of a command says it comes from: the replay's own unit, as the reports of the game's side name
// theirs.
constexpr wchar_t InvalidCommandUnit[] = L"Ostwin/Rendering/LocalRenderer/LocalRenderContext";
constexpr int InvalidCommandUnitLine = 553;

uint32_t Shifted(uint32_t size, uint32_t level)
{
    // A shift by 32 or more is undefined for a 32-bit value, and no level is smaller than 1: size
    // 5 at level 3 shifts to 0 and becomes 1.
    return level < 32 ? std::max(1u, size >> level) : 1u;
}

}  // namespace

bool InvalidCommand(LocalRenderContext&, const CommandView& command, CloudClientCommandBuffer&)
{
    std::string text = FormatCommandText(command.bytes);
    // The number printed is the identifier less one, as the game's tools have always read it.
    CloudAssertHandler(InvalidCommandUnit, InvalidCommandUnitLine, false, L"Invalid command #%d. %S",
                       static_cast<int>(command.header.Fid()) - 1, text.c_str());
    return false;
}

// Accepts a command without any effect; returning true lets the replay go on, unlike
// InvalidCommand.
bool Nothing(LocalRenderContext&, const CommandView&, CloudClientCommandBuffer&)
{
    return true;
}

// Halves the largest side until it reaches 1: 1920 x 1080 x 1 takes ten halvings and so has 11
// levels. Sizes of 0 count as 1 and give one level.
uint32_t FullMipChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t largest = std::max({width, height, depth, 1u});
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Handles 2D and 3D textures; other resources, null and an index out of range give false. On
// false, out may already be partly written and must not be used.
bool GetLevelGeometry(ID3D11Resource* resource, uint32_t subresource, LevelGeometry& out)
{
    if (!resource) return false;
    ComPtr<ID3D11Texture2D> texture2D;
    ComPtr<ID3D11Texture3D> texture3D;
    if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture2D)))) {
        D3D11_TEXTURE2D_DESC desc;
        texture2D->GetDesc(&desc);
        uint32_t levels = std::max(desc.MipLevels, 1u);
        // Multiplied in 64 bits so that the product cannot wrap and let a bad index through.
        if (subresource >= uint64_t(levels) * desc.ArraySize) return false;
        // Direct3D 11 numbers all levels of one array slice before the next: with 4 levels,
        // subresource 6 is level 2 of slice 1, so a width of 512 becomes 128.
        uint32_t level = subresource % levels;
        out.width = Shifted(desc.Width, level);
        out.height = Shifted(desc.Height, level);
        out.depth = 1;
        out.format = desc.Format;
    } else if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture3D)))) {
        D3D11_TEXTURE3D_DESC desc;
        texture3D->GetDesc(&desc);
        // A 3D texture has no array slices, so the index is the level itself, and the depth
        // shrinks along with the other sides.
        if (subresource >= std::max(desc.MipLevels, 1u)) return false;
        out.width = Shifted(desc.Width, subresource);
        out.height = Shifted(desc.Height, subresource);
        out.depth = Shifted(desc.Depth, subresource);
        out.format = desc.Format;
    } else {
        return false;
    }
    out.pitch = ComputeTexturePitch(out.format, out.width, out.height);
    return out.pitch.rowBytes != 0;
}

// Copies row by row because the two sides may have different pitches, and cuts each row to what
// both buffers hold. With 16-byte rows, a source pitch of 32 and a source of 40 bytes, row 0
// copies 16 bytes, row 1 copies 8 and row 2 is skipped.
void CopyLevelRows(std::byte* destination, uint64_t destinationSize, uint64_t destinationRowPitch,
                   uint64_t destinationSlicePitch, const std::byte* source, uint64_t sourceSize,
                   uint64_t sourceRowPitch, uint64_t sourceSlicePitch, uint64_t rowBytes, uint64_t rows, uint64_t depth)
{
    for (uint64_t z = 0; z < depth; ++z) {
        for (uint64_t row = 0; row < rows; ++row) {
            uint64_t to = z * destinationSlicePitch + row * destinationRowPitch;
            uint64_t from = z * sourceSlicePitch + row * sourceRowPitch;
            // Also keeps the two subtractions below from wrapping around.
            if (to >= destinationSize || from >= sourceSize) continue;
            uint64_t length = std::min({rowBytes, destinationSize - to, sourceSize - from});
            std::memcpy(destination + to, source + from, static_cast<size_t>(length));
        }
    }
}

namespace {

// The cast copy of a bound view, when the view has one and, given a resource, only when it is on that resource.
CastCopy* BoundCast(LocalRenderContext& context, Handle view, ID3D11Resource* onlyResource)
{
    HandleEntry* entry = context.handles.Find(view);
    if (!entry || !entry->castCopy || !entry->castCopy->copy || !entry->castCopy->resource) return nullptr;
    if (onlyResource && entry->castCopy->resource.Get() != onlyResource) return nullptr;
    return entry->castCopy.get();
}

}  // namespace

// Brings the resources up to date with what was drawn into their copies. A null onlyResource means
// every bound cast; the bindings stay as they are.
void CopyBackBoundCasts(LocalRenderContext& context, ID3D11Resource* onlyResource)
{
    for (Handle view : context.boundRenderTargets) {
        if (CastCopy* cast = BoundCast(context, view, onlyResource)) {
            context.replayContext->CopyResource(cast->resource.Get(), cast->copy.Get());
        }
    }
}

void CopyInBoundCasts(LocalRenderContext& context, ID3D11Resource* resource)
{
    // BoundCast takes null as "any resource", so without this return a null would overwrite every
    // bound copy, drawing included.
    if (!resource) return;
    for (Handle view : context.boundRenderTargets) {
        if (CastCopy* cast = BoundCast(context, view, resource)) {
            context.replayContext->CopyResource(cast->copy.Get(), cast->resource.Get());
        }
    }
}

// Only records the handles and synchronises the copies; it binds nothing on the device context.
// Slots from count on become empty, and views beyond the slot limit are ignored.
void BindRenderTargets(LocalRenderContext& context, uint32_t count, const Handle* views)
{
    std::array<Handle, LocalRenderContext::RenderTargetSlots> next = {};
    for (uint32_t slot = 0; slot < count && slot < next.size(); ++slot) next[slot] = views[slot];
    // Every view that leaves a slot gives its drawing back to its resource before any arriving view copies a
    // resource in, so that a view moving between slots or sharing a resource never copies stale contents.
    for (uint32_t slot = 0; slot < next.size(); ++slot) {
        // A view that stays in its slot is left alone, as its copy already holds the latest
        // drawing. Going from A, B to A alone copies back only B.
        if (context.boundRenderTargets[slot] == next[slot]) continue;
        if (CastCopy* cast = BoundCast(context, context.boundRenderTargets[slot], nullptr)) {
            context.replayContext->CopyResource(cast->resource.Get(), cast->copy.Get());
        }
    }
    for (uint32_t slot = 0; slot < next.size(); ++slot) {
        if (context.boundRenderTargets[slot] == next[slot]) continue;
        if (CastCopy* cast = BoundCast(context, next[slot], nullptr)) {
            context.replayContext->CopyResource(cast->copy.Get(), cast->resource.Get());
        }
    }
    // Stored last, because both loops compare the old bindings with the new ones.
    context.boundRenderTargets = next;
}

}  // namespace tevra::replay
