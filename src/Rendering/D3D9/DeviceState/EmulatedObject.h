#pragma once
// From an interface pointer that the game hands back to the object of this emulation behind it. Games only ever hold
// objects that the emulation made, so the pointer is one of ours.

#include "Rendering/D3D9/Device/D3D9Object.h"

#include <unknwn.h>

namespace tevra {

inline D3D9Object* EmulatedObject(IUnknown* object)
{
    return object ? dynamic_cast<D3D9Object*>(object) : nullptr;
}

// The emulated class behind an interface pointer, or null.
template <typename Class, typename Interface>
Class* EmulatedAs(Interface* object)
{
    return object ? dynamic_cast<Class*>(object) : nullptr;
}

}  // namespace tevra
