#pragma once
// The two entry points through which the player's records reach the game: each record becomes window messages
// posted to the game window, raw input and virtual state. Both run on the socket manager thread, one record at a
// time, called by the game port.

#include "Input/InputEvent.h"

#include <cstdint>

namespace tevra {

void DispatchInputEvent(const InputEvent& record);
void QueueRawInputEvent(const RawInputEvent& record);

// Every dispatched record, after the dispatcher has applied it (a gamepad already remapped), is offered to the
// DirectInput emulation through this; null offers it nowhere.
using DirectInputBroadcast = void (*)(const InputEvent& applied);
void SetDirectInputBroadcast(DirectInputBroadcast broadcast);

// The steps of DispatchInputEvent.
void PostMouseMessage(const InputEvent& record);
void UpdateKeyState(uint32_t virtualKey, bool down);
void StoreGamepadState(uint32_t padIndex, const GamepadRecord& pad);
void QueueRawMouseMove(const InputEvent& record);

}  // namespace tevra
