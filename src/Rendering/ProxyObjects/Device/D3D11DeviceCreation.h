#pragma once
// What the device's creation methods share: placing a new object in the handle table and handing its first reference
// to the game, and the checks of the sizes that a record will have.

#include "Rendering/CommandBuffer/CommandFormat.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"

#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <utility>

namespace tevra {

// Builds a T from arguments in the next free element, made by the device in element creator, and stores it in *out.
// E_OUTOFMEMORY with a null output when the table has no room (reported by the table).
template <typename T, typename Interface, typename... Arguments>
HRESULT CreateInTable(Handle creator, Interface** out, Handle* handle, Arguments&&... arguments)
{
    Microsoft::WRL::ComPtr<T> made = CloudClientHandleTable::Create<T>(handle, std::forward<Arguments>(arguments)...);
    if (!made) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    CloudClientHandleTable::Get()->SetCreator(*handle, creator);
    *out = made.Detach();
    return S_OK;
}

// Whether a command of size bytes (header included) can travel at all.
constexpr bool FitsOneCommand(uint64_t size)
{
    return size <= MaxCommandSize;
}

}  // namespace tevra
