#pragma once
// The system's XInput library, through which a real gamepad of the server is honoured while no player is connected.

#include "Input/XInput/XInputFunctions.h"

namespace tevra {

// Entries that the system library lacks stay null.
extern XInputFunctions RealXInputTable;

// Stage 1: loads "xinput1_3.dll" by the normal search order and keeps it (beside a game that is the forwarding
// library, which then stays loaded), then the system folder's copy, whose functions fill RealXInputTable. A
// function that is missing is printed and its entry left null; the process goes on.
void LoadSystemXInput();

}  // namespace tevra
