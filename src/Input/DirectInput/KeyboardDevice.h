#pragma once
// What makes the keyboard, whatever its variant: its description and objects, its state read from the virtual
// key flags, and the buffered item of a key record. It keeps no key state of its own.

#include "Input/DirectInput/DeviceDescription.h"
#include "Input/InputEvent.h"

#include <windows.h>

#include <dinput.h>

#include <span>

namespace tevra {

DeviceDescription DescribeKeyboard();

// The 130 keys, by scan code.
DeviceObjectTable KeyboardObjectTable();

// Key records only.
bool IsKeyboardEvent(const InputEvent& event);

// The item of a key record: the offset of the first entry whose instance is the key's scan code (a key without one
// counts as scan code 0), 0x80 for down and 0 for up. False when no entry names the key.
bool MakeKeyboardItem(std::span<const DIOBJECTDATAFORMAT> entries, const InputEvent& event, DIDEVICEOBJECTDATA& item);

// GetDeviceState: 0x80 at each entry's offset while its key is down, else 0. Entries other than keys, and offsets
// beyond size, are reported and fail the call with E_INVALIDARG; what earlier entries wrote stays.
HRESULT ReadKeyboardState(std::span<const DIOBJECTDATAFORMAT> entries, DWORD size, void* data);

}  // namespace tevra
