#pragma once
// What makes the mouse, whatever its variant: three axes and eight buttons read from the mouse fields of the
// virtual input state. It takes no input records and buffers nothing.

#include "Input/DirectInput/DeviceDescription.h"

#include <windows.h>

#include <dinput.h>

#include <span>

namespace tevra {

DeviceDescription DescribeMouse();

// X, Y, the wheel and eight buttons, at the offsets of DIMOUSESTATE2.
DeviceObjectTable MouseObjectTable();

// GetDeviceState: the axes truncated to integers and 0x80 for pressed buttons. The wheel reads 0. Entries of other
// kinds are reported; they and offsets beyond size fail the call with E_INVALIDARG; earlier writes stay.
HRESULT ReadMouseState(std::span<const DIOBJECTDATAFORMAT> entries, DWORD size, void* data);

}  // namespace tevra
