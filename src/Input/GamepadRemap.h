#pragma once
// The optional remaps of the player's gamepad: the D-pad as the left stick, and a shifted button layout for clients
// whose buttons sit elsewhere. Both read the buttons as received and write the copy that is applied.

#include "Input/InputEvent.h"

#include <atomic>

namespace tevra {

// Set at stage 1 from Cloud.Input.RemapDPadToLeftStick and Cloud.Input.RemapButtonLayout.
extern std::atomic<bool> RemapDPadToLeftStick;
extern std::atomic<bool> RemapButtonLayout;

void RemapGamepadButtons(const GamepadRecord& received, GamepadRecord& applied, bool dpadToLeftStick,
                         bool buttonLayout);

}  // namespace tevra
