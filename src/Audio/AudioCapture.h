#pragma once
// The way into audio capture: whether it is on, and the CoCreateInstance factory that stage 2 registers for the
// device enumerator's interface id, which wraps the system's enumerator.

#include <objbase.h>

namespace tevra {

// Cloud.Audio.Enable (Boolean, default false).
bool IsAudioEnabled();

HRESULT STDAPICALLTYPE CreateCloudMMDeviceEnumerator(REFCLSID classId, LPUNKNOWN outer, DWORD classContext,
                                                     REFIID interfaceId, LPVOID* object);

}  // namespace tevra
