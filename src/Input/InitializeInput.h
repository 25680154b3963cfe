#pragma once
// Stage-1 set-up of the input emulation: every hook and setting in place before the game runs code of its own.

namespace tevra {

// The installer of the DirectInput emulation's hooks; true when installed. The library's start-up sets it before
// InitializeInput; while none is set, nothing is installed and that step counts as done.
using DirectInputHookInstaller = bool (*)();
void SetDirectInputHookInstaller(DirectInputHookInstaller installer);

// In order: the pointer hooks, the system XInput library and the XInput settings, the DirectInput hooks, the WinMM
// hooks, then the two pad remap settings. True when both the DirectInput and the WinMM hooks were installed.
bool InitializeInput();

}  // namespace tevra
