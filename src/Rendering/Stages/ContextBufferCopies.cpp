#include "Rendering/Stages/ContextBufferCopies.h"

#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"
#include "Rendering/Stages/ContextObjects.h"

namespace tevra {

namespace {

bool BoxIsEmpty(const D3D11_BOX& box)
{
    return box.right <= box.left || box.bottom <= box.top || box.back <= box.front;
}

}  // namespace

bool CopyResourceIsValid(ID3D11Resource* destination, ID3D11Resource* source)
{
    if (!destination || !source) return false;
    D3D11_RESOURCE_DIMENSION kind = DimensionOf(source);
    if (kind != DimensionOf(destination)) return false;
    if (kind != D3D11_RESOURCE_DIMENSION_BUFFER) return true;
    D3D11BufferProxyData* from = BufferDataOf(source);
    D3D11BufferProxyData* to = BufferDataOf(destination);
    return !from || !to || from->desc.ByteWidth == to->desc.ByteWidth;
}

bool CopyRegionIsValid(ID3D11Resource* destination, uint32_t dstX, ID3D11Resource* source, const D3D11_BOX* box)
{
    if (!destination || !source) return false;
    D3D11_RESOURCE_DIMENSION kind = DimensionOf(source);
    if (kind != DimensionOf(destination)) return false;
    if (box && BoxIsEmpty(*box)) return false;
    if (kind != D3D11_RESOURCE_DIMENSION_BUFFER) return true;
    D3D11BufferProxyData* from = BufferDataOf(source);
    D3D11BufferProxyData* to = BufferDataOf(destination);
    if (!from || !to) return true;
    uint64_t left = box ? box->left : 0;
    uint64_t right = box ? box->right : from->desc.ByteWidth;
    return right <= from->desc.ByteWidth && uint64_t(dstX) + (right - left) <= to->desc.ByteWidth;
}

void CopyBufferShadow(ID3D11Resource* destination, ID3D11Resource* source)
{
    D3D11BufferProxyData* from = BufferDataOf(source);
    D3D11BufferProxyData* to = BufferDataOf(destination);
    if (!from || !to) return;
    if (from->shadow.HasShadow() && from->shadow.IsValid() && to->shadow.HasShadow() &&
        to->shadow.SetData(from->shadow.Shadow(), from->shadow.Size())) {
        to->shadowDiverged = from->shadowDiverged;
        return;
    }
    to->shadowDiverged = true;
}

void CopyBufferShadowRegion(ID3D11Resource* destination, uint32_t dstX, ID3D11Resource* source, const D3D11_BOX* box)
{
    D3D11BufferProxyData* from = BufferDataOf(source);
    D3D11BufferProxyData* to = BufferDataOf(destination);
    if (!from || !to) return;
    uint32_t offset = box ? box->left : 0;
    uint32_t size = box ? box->right - box->left : from->shadow.Size();
    // A destination shadow that was not exact is zeroed around the region, which the buffer does not hold.
    bool wasExact = to->shadow.IsValid() && !to->shadowDiverged;
    if (from->shadow.HasShadow() && from->shadow.IsValid() && to->shadow.HasShadow() &&
        to->shadow.CopyRegion(dstX, from->shadow, offset, size)) {
        to->shadowDiverged = !wasExact || from->shadowDiverged;
        return;
    }
    to->shadowDiverged = true;
}

}  // namespace tevra
