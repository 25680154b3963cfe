#pragma once
// What the side data of 2D and 3D textures share: the table of their subresources, each with its size, the pitches
// of its shadow and, for textures that the CPU reaches, the shadow itself. A shadow's rows lie 128 bytes apart, as
// a driver's would; the renderer's read-back replies and the contents that Unmap sends are laid out alike.

#include "Compression/AlignedBuffer.h"
#include "Rendering/ProxyObjects/CloudProxyData.h"

#include <d3d11.h>

#include <cstdint>
#include <memory>
#include <span>

namespace tevra {

struct TextureSubresource {
    uint32_t width = 0;  // the level's size in pixels
    uint32_t height = 0;
    uint32_t depth = 1;       // 1 in a 2D texture
    uint64_t rowBytes = 0;    // one row of blocks, packed: the row length of update payloads
    uint64_t blockRows = 0;   // rows of blocks in one depth slice
    uint64_t rowPitch = 0;    // rowBytes rounded up to 128: bytes from one block row of the shadow to the next
    uint64_t depthPitch = 0;  // blockRows x rowPitch: one depth slice of the shadow
    uint64_t size = 0;        // depthPitch x depth: the whole shadow, and the length of a read-back reply
    AlignedBuffer memory;     // the shadow, 16-byte aligned; empty when the CPU does not reach the texture
    int32_t mapType = -1;     // the D3D11_MAP of the open map of this subresource; -1 when not mapped
};

// The largest shadow of one subresource: a shadow travels whole in one command (behind an update's 64-byte record,
// or as a read-back reply), and the largest command is 2^28 - 4 bytes.
constexpr uint64_t LargestShadowSize = (uint64_t(1) << 28) - 4 - 64;

class D3D11TextureProxyData : public CloudProxyData {
public:
    // The subresource of that index (slice x mip levels + level); null past the table.
    TextureSubresource* Subresource(uint32_t index)
    {
        return index < subresourceCount ? &subresources[index] : nullptr;
    }
    std::span<TextureSubresource> Subresources() { return {subresources.get(), subresourceCount}; }

    // A read-back of the subresource that the reply's first word names: exactly its shadow's size of bytes, in the
    // shadow's layout. A reply that nobody waits for is dropped; one that breaks these rules while a map waits ends
    // the session.
    bool OnReply(const ProxyReply& reply) override;

    uint32_t format = 0;     // DXGI_FORMAT
    uint32_t mipLevels = 0;  // resolved: a description's 0 is the full chain

protected:
    D3D11TextureProxyData() = default;
    // Builds subresourceCount entries (slice by slice, level by level) for levels that start at width x height x
    // depth; with a shadow each is zeroed, then filled from initialData where given. False when memory ran out or a
    // shadow would be too large to travel.
    bool BuildSubresources(uint32_t width, uint32_t height, uint32_t depth, uint32_t arraySize, bool withShadow,
                           const D3D11_SUBRESOURCE_DATA* initialData);

    std::unique_ptr<TextureSubresource[]> subresources;
    uint32_t subresourceCount = 0;
};

// a x b when it is at most limit; false otherwise, also where the product would not fit 64 bits.
constexpr bool ProductWithin(uint64_t a, uint64_t b, uint64_t limit, uint64_t* product)
{
    if (a != 0 && b > limit / a) return false;
    *product = a * b;
    return true;
}

// 1 + floor(log2(the largest side)): the number of levels of a full chain.
uint32_t FullMipChain(uint32_t width, uint32_t height, uint32_t depth);

}  // namespace tevra
