#include "Rendering/Stages/StageReferences.h"

#include "Rendering/CommandBuffer/CommandFormat.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"

#include <cstddef>

namespace tevra {

IUnknown* ObjectOfHandle(uint32_t handle)
{
    if (handle == NoHandle || handle == OutsideTableHandle) return nullptr;
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    CloudProxyBase* head = table ? table->LiveHead(handle) : nullptr;
    if (!head) return nullptr;
    // Every proxy starts with its COM interface's table pointer, the head's fields right behind it.
    return reinterpret_cast<IUnknown*>(reinterpret_cast<std::byte*>(head) - CloudProxyHeadOffset);
}

void HoldHandle(uint32_t handle)
{
    if (IUnknown* object = ObjectOfHandle(handle)) object->AddRef();
}

void DropHandle(uint32_t handle)
{
    if (IUnknown* object = ObjectOfHandle(handle)) object->Release();
}

}  // namespace tevra
