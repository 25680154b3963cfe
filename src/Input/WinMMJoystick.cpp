#include "Input/WinMMJoystick.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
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

template <typename Function>
bool HookJoystickFunction(HMODULE winmm, const char* name, Function** slot, Function* replacement)
{
    switch (HookExport(winmm, name, slot, replacement)) {
    case ExportHookResult::Hooked:
        return true;
    case ExportHookResult::NotFound:
        DebugPrint("ERROR - Could not retrieve procedure address '%s'\n", name);
        break;
    case ExportHookResult::NotHooked:
        DebugPrint("ERROR - Could not hook '%s'\n", name);
        break;
    }
    CLOUD_ASSERT_NONTERMINATING(nullptr);
    return false;
}

}  // namespace

bool InstallWinMMHooks()
{
    if (!GetBoolProperty("Cloud.Input.WinMM", false)) return true;
    HMODULE winmm = GetModuleHandleA("Winmm");
    if (!winmm) winmm = LoadLibraryA("Winmm");
    if (!winmm) return false;
    return HookJoystickFunction(winmm, "joyGetPos", &RealJoyGetPos, &FakeJoyGetPos) &&
           HookJoystickFunction(winmm, "joyGetPosEx", &RealJoyGetPosEx, &FakeJoyGetPosEx) &&
           HookJoystickFunction(winmm, "joyGetThreshold", &RealJoyGetThreshold, &PassJoyGetThreshold) &&
           HookJoystickFunction(winmm, "joyReleaseCapture", &RealJoyReleaseCapture, &PassJoyReleaseCapture) &&
           HookJoystickFunction(winmm, "joySetCapture", &RealJoySetCapture, &PassJoySetCapture) &&
           HookJoystickFunction(winmm, "joySetThreshold", &RealJoySetThreshold, &PassJoySetThreshold) &&
           HookJoystickFunction(winmm, "joyGetDevCapsA", &RealJoyGetDevCapsA, &PassJoyGetDevCapsA) &&
           HookJoystickFunction(winmm, "joyGetDevCapsW", &RealJoyGetDevCapsW, &PassJoyGetDevCapsW);
}

MMRESULT WINAPI FakeJoyGetPos(UINT joystickId, LPJOYINFO info)
{
    MMRESULT result = RealJoyGetPos(joystickId, info);
    if (result != JOYERR_NOERROR || !info) return result;
    LastErrorKeeper keeper;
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
    info->dwFlags = JOY_RETURNALL;
    info->dwXpos = joystick::AxisRight(pad.sThumbLX);
    info->dwYpos = joystick::AxisDown(pad.sThumbLY);
    info->dwZpos = joystick::TriggerAxis(pad.bLeftTrigger, pad.bRightTrigger);
    info->dwRpos = joystick::AxisDown(pad.sThumbRY);
    info->dwUpos = joystick::AxisRight(pad.sThumbRX);
    info->dwVpos = 0;
    info->dwButtons = joystick::ButtonWord(pad.wButtons);
    info->dwButtonNumber = joystick::ButtonCount(pad.wButtons);
    info->dwPOV = joystick::Pov(pad.wButtons);
    info->dwReserved1 = 0;
    info->dwReserved2 = 0;
    return JOYERR_NOERROR;
}

}  // namespace tevra
