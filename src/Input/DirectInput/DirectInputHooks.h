#pragma once
// Where the game obtains its DirectInput objects: DirectInput8Create of the system's dinput8 library (DirectInput 7
// and 8, both character forms) and CoCreateInstance of DirectInput 8. With Cloud.Input.DirectInput8 set, both hand
// out the emulated objects; otherwise the game gets the system's DirectInput.

#include <objbase.h>

namespace tevra {

using DirectInput8CreateFunction = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);

// The system function, then its trampoline; null until hooked.
extern DirectInput8CreateFunction RealDirectInput8Create;

// Once, at stage 1. True when the setting is off, or when DirectInput8Create is hooked; the CoCreateInstance
// factories are registered even when the dinput8 library cannot be found. A failed hook is printed and reported.
bool InstallDirectInputHooks();

// The replacement of DirectInput8Create: a call from a system module goes to the system function; for the game, an
// interface that the emulation does not serve is reported and passed to the system function.
HRESULT WINAPI FakeDirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* object, LPUNKNOWN outer);

// The CoCreateInstance factory of IID_IDirectInput8A and IID_IDirectInput8W, whatever the class id.
HRESULT STDAPICALLTYPE CoCreateDirectInput8(REFCLSID classId, LPUNKNOWN outer, DWORD classContext, REFIID riid,
                                            LPVOID* object);

}  // namespace tevra
