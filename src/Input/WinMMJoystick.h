#pragma once
// The multimedia joystick functions answer with the player's first pad. A successful answer of the system function
// is overwritten; its errors pass unchanged, so without a joystick known to the system the game sees none.

#include <windows.h>

#include <mmsystem.h>

namespace tevra {

// The system functions, then their trampolines.
extern decltype(&joyGetPos) RealJoyGetPos;
extern decltype(&joyGetPosEx) RealJoyGetPosEx;
extern decltype(&joyGetThreshold) RealJoyGetThreshold;
extern decltype(&joyReleaseCapture) RealJoyReleaseCapture;
extern decltype(&joySetCapture) RealJoySetCapture;
extern decltype(&joySetThreshold) RealJoySetThreshold;
extern decltype(&joyGetDevCapsA) RealJoyGetDevCapsA;
extern decltype(&joyGetDevCapsW) RealJoyGetDevCapsW;

// When Cloud.Input.WinMM (default false) is set, hooks the eight functions in order and stops at the first failure;
// true when nothing was to be hooked or all eight are.
bool InstallWinMMHooks();

MMRESULT WINAPI FakeJoyGetPos(UINT joystickId, LPJOYINFO info);
MMRESULT WINAPI FakeJoyGetPosEx(UINT joystickId, LPJOYINFOEX info);

}  // namespace tevra
