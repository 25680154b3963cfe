#pragma once
// The references that the pipeline shadow and the record lists hold on the objects they name. They name objects by
// handle only, so a reference is taken and dropped through the handle table; an object outside the table (handle
// 0xFFFFFFFF) cannot be named again later and is never held.

#include <unknwn.h>

#include <cstdint>

namespace tevra {

// The live object of a handle, null for 0, an object outside the table or a free element.
IUnknown* ObjectOfHandle(uint32_t handle);
// AddRef and Release by handle; nothing for 0 or a handle without a live object.
void HoldHandle(uint32_t handle);
void DropHandle(uint32_t handle);

// Puts newHandle into slot: the new object is held first and the old one dropped after, so that binding the same
// object again never lets it reach 0.
inline void Rebind(uint32_t& slot, uint32_t newHandle)
{
    HoldHandle(newHandle);
    uint32_t old = slot;
    slot = newHandle;
    DropHandle(old);
}

// Drops every held handle of an array and clears it.
template <size_t N>
void DropAll(uint32_t (&handles)[N])
{
    for (uint32_t& handle : handles) {
        uint32_t old = handle;
        handle = 0;
        DropHandle(old);
    }
}

}  // namespace tevra
