#pragma once
// Replaces CoCreateInstance once per process and dispatches on the interface id that the caller asks for (not the
// class id): a factory registered for that id serves the request, every other request goes to the system function.
// This is how the program substitutes its own objects for COM objects that a game creates.

#include <objbase.h>

namespace tevra {

using CoCreateInstanceFactory = HRESULT(STDAPICALLTYPE*)(REFCLSID classId, LPUNKNOWN outer, DWORD classContext,
                                                         REFIID interfaceId, LPVOID* object);

// The system CoCreateInstance: the hook's trampoline once it is installed. Factories create real objects with it.
extern CoCreateInstanceFactory CoCreateInstanceReal;

// Installs the replacement on the first call (a failure is printed and reported, and never tried again); then
// registers factory for interfaceId, replacing an earlier one, or with null removes the entry.
void HookCoCreateInstance(REFIID interfaceId, CoCreateInstanceFactory factory);

// The replacement itself.
HRESULT STDAPICALLTYPE CoCreateInstanceDetour(REFCLSID classId, LPUNKNOWN outer, DWORD classContext, REFIID interfaceId,
                                              LPVOID* object);

}  // namespace tevra
