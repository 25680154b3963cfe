// The library's XInput exports, which the forwarding XInput library resolves by name. Three of them are among the
// entry points that start stage 2.

#include "Input/XInput/XInputEmulation.h"
#include "Quorvel/Startup.h"

extern "C" {

DWORD WINAPI CloudXInputGetState(DWORD index, XINPUT_STATE* state)
{
    tevra::EnsureDeferredInit();
    return tevra::XInputDispatch.getState(index, state);
}

DWORD WINAPI CloudXInputSetState(DWORD index, XINPUT_VIBRATION* vibration)
{
    return tevra::XInputDispatch.setState(index, vibration);
}

DWORD WINAPI CloudXInputGetCapabilities(DWORD index, DWORD flags, XINPUT_CAPABILITIES* capabilities)
{
    tevra::EnsureDeferredInit();
    return tevra::XInputDispatch.getCapabilities(index, flags, capabilities);
}

void WINAPI CloudXInputEnable(BOOL enable)
{
    tevra::EnsureDeferredInit();
    tevra::XInputDispatch.enable(enable);
}

DWORD WINAPI CloudXInputGetDSoundAudioDeviceGuids(DWORD index, GUID* render, GUID* capture)
{
    return tevra::XInputDispatch.getDSoundAudioDeviceGuids(index, render, capture);
}

DWORD WINAPI CloudXInputGetBatteryInformation(DWORD index, BYTE deviceType, XINPUT_BATTERY_INFORMATION* info)
{
    return tevra::XInputDispatch.getBatteryInformation(index, deviceType, info);
}

DWORD WINAPI CloudXInputGetKeystroke(DWORD index, DWORD reserved, PXINPUT_KEYSTROKE keystroke)
{
    return tevra::XInputDispatch.getKeystroke(index, reserved, keystroke);
}
}
