#pragma once
// The test host's DirectInput steps (see TestHost.cpp).

#include <string>

// DirectInput8Create for the interface NAME (8A, 8W, 7A, 7W, 2W, 1A or device8A), printing its result and, for an
// object, its references, the status of GUID_Joystick and the product names of its devices.
void DirectInput8CreateStep(const std::wstring& name);

// CoCreateInstance of CLSID_DirectInput8 for NAME, then Initialize, printing both and the object as above.
void CoCreateDirectInputStep(const std::wstring& name);

// "open": an ANSI DirectInput 8 object from DirectInput8Create, with its keyboard (c_dfDIKeyboard) and gamepad
// (c_dfDIJoystick); "cocreate-open": the same from CoCreateInstance, its gamepad with c_dfDIJoystick2; "wait:SCAN":
// wait until the newest item of the last opened keyboard is that key going down; "read": print every opened object's
// keys, buffered items (taking them) and gamepad.
void DirectInputStep(const std::wstring& command);
