#pragma once
// How the context reaches the objects behind what the game binds: the resource of a view, the buffer side data of
// a resource, and the object of a stored handle for a getter.

#include "Rendering/ProxyObjects/CloudClientHandleTable.h"
#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11ViewProxy.h"
#include "Rendering/Stages/StageReferences.h"

#include <d3d11.h>

#include <cstdint>

namespace tevra {

// A resource's dimension; unknown for null.
inline D3D11_RESOURCE_DIMENSION DimensionOf(ID3D11Resource* resource)
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    if (resource) resource->GetType(&dimension);
    return dimension;
}

// The resource behind a view of that kind; null for null, for a view of another kind or one without a resource.
template <typename ViewProxy>
ID3D11Resource* ResourceOfView(const void* view)
{
    typename ViewProxy::Data* data = ViewDataOf<ViewProxy>(view);
    return data ? data->Resource() : nullptr;
}

// The handle of the resource behind a view: 0 without one, 0xFFFFFFFF for a resource outside the table.
template <typename ViewProxy>
uint32_t ResourceHandleOfView(const void* view)
{
    return CloudClientHandleTable::HandleOf(ResourceOfView<ViewProxy>(view));
}

// A buffer that the GPU may now write without the shadow's knowledge: its next update is sent even when it equals
// the shadow.
inline void MarkShadowDiverged(ID3D11Resource* resource)
{
    if (D3D11BufferProxyData* buffer = BufferDataOf(resource)) buffer->shadowDiverged = true;
}

// The object of a stored handle with a new reference, for a getter; null for 0 or a handle without a live object.
template <typename T>
T* HandOut(uint32_t handle)
{
    IUnknown* object = ObjectOfHandle(handle);
    if (!object) return nullptr;
    object->AddRef();
    // Every proxy's interface is its first base, so the object's start is also its T.
    return reinterpret_cast<T*>(object);
}

}  // namespace tevra
