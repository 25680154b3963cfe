#include "Rendering/ProxyObjects/D3D11/D3D11TextureProxyData.h"

#include "Rendering/CommandBuffer/TexturePitch.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tevra {

namespace {

// Far above any real texture (2048 slices of 15 levels): a description beyond it is refused as out of memory
// instead of asking for a table of billions of entries.
constexpr uint64_t LargestSubresourceTable = uint64_t(1) << 20;

}  // namespace

uint32_t FullMipChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t side = std::max({width, height, depth});
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

bool D3D11TextureProxyData::BuildSubresources(uint32_t width, uint32_t height, uint32_t depth, uint32_t arraySize,
                                              bool withShadow, const D3D11_SUBRESOURCE_DATA* initialData)
{
    uint64_t count = uint64_t(arraySize) * mipLevels;
    if (count > LargestSubresourceTable) return false;
    subresources.reset(new (std::nothrow) TextureSubresource[count]);
    if (!subresources && count != 0) return false;
    subresourceCount = static_cast<uint32_t>(count);

    for (uint32_t slice = 0; slice < arraySize; ++slice) {
        uint32_t w = width, h = height, d = depth;
        for (uint32_t level = 0; level < mipLevels; ++level) {
            uint32_t index = slice * mipLevels + level;
            TextureSubresource& entry = subresources[index];
            TexturePitch pitch = ComputeTexturePitch(format, w, h);
            entry.width = w;
            entry.height = h;
            entry.depth = d;
            entry.rowBytes = pitch.rowBytes;
            entry.blockRows = pitch.blockRows;
            entry.rowPitch = pitch.rowPitch;
            // The sides are the game's: a product that would not fit is no size at all, and such a level can
            // neither have a shadow nor travel.
            bool sized = ProductWithin(pitch.blockRows, pitch.rowPitch, LargestShadowSize, &entry.depthPitch) &&
                         ProductWithin(entry.depthPitch, d, LargestShadowSize, &entry.size);
            if (!sized) entry.depthPitch = entry.size = 0;
            // A format without a block size (DXGI_FORMAT_UNKNOWN, values past the table) gets no shadow: nothing of
            // it could be sized.
            if (withShadow && pitch.rowBytes != 0) {
                if (!sized) return false;
                size_t bytes = static_cast<size_t>((entry.size + 3) & ~uint64_t(3));
                if (!entry.memory.Allocate(bytes)) return false;
                std::memset(entry.memory.Data(), 0, bytes);
                const D3D11_SUBRESOURCE_DATA* source = initialData ? &initialData[index] : nullptr;
                if (source && source->pSysMem) {
                    const auto* from = static_cast<const uint8_t*>(source->pSysMem);
                    for (uint32_t z = 0; z < d; ++z) {
                        for (uint64_t row = 0; row < entry.blockRows; ++row) {
                            std::memcpy(entry.memory.Data() + z * entry.depthPitch + row * entry.rowPitch,
                                        from + uint64_t(z) * source->SysMemSlicePitch + row * source->SysMemPitch,
                                        entry.rowBytes);
                        }
                    }
                }
            }
            w = std::max(w >> 1, 1u);
            h = std::max(h >> 1, 1u);
            d = std::max(d >> 1, 1u);
        }
    }
    return true;
}

bool D3D11TextureProxyData::OnReply(const ProxyReply& reply)
{
    // A reply that nobody waits for changes nothing.
    if (pending.Count() == 0) return true;
    TextureSubresource* entry = Subresource(reply.subresource);
    if (!entry || !entry->memory || reply.dataSize != entry->size || reply.payload.size() < entry->size) return false;
    std::memcpy(entry->memory.Data(), reply.payload.data(), static_cast<size_t>(entry->size));
    pending.Lower();
    return true;
}

}  // namespace tevra
