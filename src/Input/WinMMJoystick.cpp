/*
 * Puts replacements in front of the multimedia joystick exports and keeps the way back to the
 * system in the Real pointers. The two position functions let the system answer first, then
 * convert one copy of the first virtual pad into the caller's structure through the joystick
 * helpers. The other six only forward. The hooks must be installed before a replacement runs,
 * since none of them checks its Real pointer for null.
 */
#include "Input/WinMMJoystick.h"

#include "Input/ExportHook.h"
#include "Input/JoystickMapping.h"
#include "Input/VirtualInputState.h"
#include "Utility/Hooks/LastErrorKeeper.h"
#include "Utility/PropertyStore.h"

namespace tevra {

decltype(&joyGetPos) RealJoyGetPos = nullptr;
decltype(&joyGetPosEx) RealJoyGetPosEx = nullptr;
decltype(&joyGetThreshold) RealJoyGetThreshold = nullptr;
decltype(&joyReleaseCapture) RealJoyReleaseCapture = nullptr;
decltype(&joySetCapture) RealJoySetCapture = nullptr;
decltype(&joySetThreshold) RealJoySetThreshold = nullptr;
decltype(&joyGetDevCapsA) RealJoyGetDevCapsA = nullptr;
decltype(&joyGetDevCapsW) RealJoyGetDevCapsW = nullptr;

namespace {

// The pass-through replacements: the joystick functions are hooked as a set, these change nothing.
MMRESULT WINAPI PassJoyGetThreshold(UINT id, LPUINT threshold)
{
    return RealJoyGetThreshold(id, threshold);
}
MMRESULT WINAPI PassJoyReleaseCapture(UINT id)
{
    return RealJoyReleaseCapture(id);
}
MMRESULT WINAPI PassJoySetCapture(HWND window, UINT id, UINT period, BOOL changed)
{
    return RealJoySetCapture(window, id, period, changed);
}
MMRESULT WINAPI PassJoySetThreshold(UINT id, UINT threshold)
{
    return RealJoySetThreshold(id, threshold);
}
MMRESULT WINAPI PassJoyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT size)
{
    return RealJoyGetDevCapsA(id, caps, size);
}
MMRESULT WINAPI PassJoyGetDevCapsW(UINT_PTR id, LPJOYCAPSW caps, UINT size)
{
    return RealJoyGetDevCapsW(id, caps, size);
}

}  // namespace

bool InstallWinMMHooks()
{
    if (!GetBoolProperty("Cloud.Input.WinMM", false)) return true;
    // GetModuleHandleA finds a copy that is already loaded without taking a reference. A reference
    // taken by LoadLibraryA is not given back, because the hooked code must stay mapped.
    HMODULE winmm = GetModuleHandleA("Winmm");
    if (!winmm) winmm = LoadLibraryA("Winmm");
    if (!winmm) return false;
    // The chain stops at the first false and undoes nothing: if joySetCapture fails, the four
    // hooks before it stay in place and the three after it are not tried.
    return HookExportOrReport(winmm, "joyGetPos", &RealJoyGetPos, &FakeJoyGetPos) &&
           HookExportOrReport(winmm, "joyGetPosEx", &RealJoyGetPosEx, &FakeJoyGetPosEx) &&
           HookExportOrReport(winmm, "joyGetThreshold", &RealJoyGetThreshold, &PassJoyGetThreshold) &&
           HookExportOrReport(winmm, "joyReleaseCapture", &RealJoyReleaseCapture, &PassJoyReleaseCapture) &&
           HookExportOrReport(winmm, "joySetCapture", &RealJoySetCapture, &PassJoySetCapture) &&
           HookExportOrReport(winmm, "joySetThreshold", &RealJoySetThreshold, &PassJoySetThreshold) &&
           HookExportOrReport(winmm, "joyGetDevCapsA", &RealJoyGetDevCapsA, &PassJoyGetDevCapsA) &&
           HookExportOrReport(winmm, "joyGetDevCapsW", &RealJoyGetDevCapsW, &PassJoyGetDevCapsW);
}

MMRESULT WINAPI FakeJoyGetPos(UINT joystickId, LPJOYINFO info)
{
    // The id only selects which system joystick is asked; whichever one succeeds, the values below
    // come from pad 0.
    MMRESULT result = RealJoyGetPos(joystickId, info);
    if (result != JOYERR_NOERROR || !info) return result;
    LastErrorKeeper keeper;
    // One copy, taken under the pads' lock, feeds all fields, so sticks, triggers and buttons
    // belong to the same record.
    XINPUT_GAMEPAD pad = VirtualInput.pads.Gamepad(0);
    info->wXpos = joystick::AxisRight(pad.sThumbLX);
    info->wYpos = joystick::AxisDown(pad.sThumbLY);
    info->wZpos = joystick::TriggerAxis(pad.bLeftTrigger, pad.bRightTrigger);
    info->wButtons = joystick::ButtonWord(pad.wButtons);
    return JOYERR_NOERROR;
}

MMRESULT WINAPI FakeJoyGetPosEx(UINT joystickId, LPJOYINFOEX info)
{
    MMRESULT result = RealJoyGetPosEx(joystickId, info);
    if (result != JOYERR_NOERROR || !info) return result;
    LastErrorKeeper keeper;
    XINPUT_GAMEPAD pad = VirtualInput.pads.Gamepad(0);
    // The caller's flags have already steered the system call. They are replaced because the
    // fields below are filled whatever was asked for.
    info->dwFlags = JOY_RETURNALL;
    info->dwXpos = joystick::AxisRight(pad.sThumbLX);
    info->dwYpos = joystick::AxisDown(pad.sThumbLY);
    info->dwZpos = joystick::TriggerAxis(pad.bLeftTrigger, pad.bRightTrigger);
    // The right stick is crossed over here: R carries its vertical axis and U its horizontal one.
    info->dwRpos = joystick::AxisDown(pad.sThumbRY);
    info->dwUpos = joystick::AxisRight(pad.sThumbRX);
    // Two sticks and the joint trigger axis fill five axes, so the sixth has no source and reads
    // 0.
    info->dwVpos = 0;
    info->dwButtons = joystick::ButtonWord(pad.wButtons);
    info->dwButtonNumber = joystick::ButtonCount(pad.wButtons);
    // XInput keeps the directional pad in the button word, so the hat is derived from wButtons
    // too.
    info->dwPOV = joystick::Pov(pad.wButtons);
    info->dwReserved1 = 0;
    info->dwReserved2 = 0;
    return JOYERR_NOERROR;
}

}  // namespace tevra
