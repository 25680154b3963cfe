#pragma once
// Tells the system's own code from the game's by where a call comes from: code in a module that was loaded from the
// Windows folder is the system's. The system's users of DirectInput (its multimedia joystick functions among them)
// keep the system's DirectInput, which has every method they call; the game's calls get the emulation.

namespace tevra {

// True when address lies in a module whose file is under the Windows folder; false for the game's modules, for
// addresses outside any module and when the folder cannot be read.
bool IsSystemModuleAddress(const void* address);

}  // namespace tevra
