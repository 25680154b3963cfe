#pragma once
// What makes the gamepad, whatever its variant: the player's controller as a standard HID gamepad with six axes,
// two sliders, one hat and ten buttons, its state in the layout of the game's data format, and the range and dead
// zone of its axes.

#include "Input/DirectInput/DeviceDescription.h"
#include "Input/DirectInput/GamepadAxisState.h"
#include "Input/InputEvent.h"

#include <windows.h>

#include <dinput.h>

#include <optional>
#include <span>

namespace tevra {

DeviceDescription DescribeGamepad();

// 19 objects at the offsets of DIJOYSTATE.
DeviceObjectTable GamepadObjectTable();

// Gamepad records of any pad.
bool IsGamepadEvent(const InputEvent& event);

// Numbers the GUID-less any-instance entries of a new data format 0, 1, 2 and so on (8 bits), so that the anonymous
// buttons of c_dfDIJoystick become buttons 0 to 31.
void NumberAnyInstanceEntries(std::span<DIOBJECTDATAFORMAT> entries);

// GetDeviceState: each entry's value written at its offset. An instance past what the gamepad has fails the call
// with E_INVALIDARG, unless the entry is DIDFT_OPTIONAL: it then reads as released, centred for a hat. Entries of
// other kinds are reported and fail; offsets beyond size fail; earlier writes stay.
HRESULT ReadGamepadState(std::span<const DIOBJECTDATAFORMAT> entries, const GamepadAxisState& axes, DWORD size,
                         void* data);

// DIPROP_RANGE and DIPROP_DEADZONE; nothing for other properties, which the device base answers. The header has
// been checked.
std::optional<HRESULT> GetGamepadProperty(REFGUID property, DIPROPHEADER* header, const GamepadAxisState& axes);
std::optional<HRESULT> SetGamepadProperty(REFGUID property, const DIPROPHEADER* header, GamepadAxisState& axes,
                                          std::span<const DIOBJECTDATAFORMAT> entries);

}  // namespace tevra
