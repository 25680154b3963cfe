#pragma once
// What the forwarding libraries call: the library's replacement exports, in Quorvel.dll beside the forwarder, and
// the system folder's own libraries for the few entry points that the system's d3d11 and dxgi call on each other by
// bare name (which reaches the forwarders once they are loaded).

#include <windows.h>

namespace forwarding {

// An export of Quorvel.dll in the forwarder's own folder, loaded on the first call; null (with a debugger line)
// when it is missing.
FARPROC QuorvelFunction(const char* name);

// An export of a library in the system folder, e.g. SystemFunction(L"d3d11.dll", "D3D11CoreRegisterLayers").
FARPROC SystemFunction(const wchar_t* library, const char* name);

// Calls a system function with the first eight integer or pointer arguments of the caller, which is all that the
// passed-through entry points take.
using PassThrough = INT_PTR(WINAPI*)(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR);

}  // namespace forwarding
