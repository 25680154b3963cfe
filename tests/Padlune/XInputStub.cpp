// A main library that lacks its last XInput export, for the forwarding library to refuse.

#include <windows.h>
#include <xinput.h>

extern "C" {

DWORD WINAPI CloudXInputGetState(DWORD, XINPUT_STATE*)
{
    return ERROR_SUCCESS;
}
DWORD WINAPI CloudXInputSetState(DWORD, XINPUT_VIBRATION*)
{
    return ERROR_SUCCESS;
}
DWORD WINAPI CloudXInputGetCapabilities(DWORD, DWORD, XINPUT_CAPABILITIES*)
{
    return ERROR_SUCCESS;
}
void WINAPI CloudXInputEnable(BOOL) {}
DWORD WINAPI CloudXInputGetDSoundAudioDeviceGuids(DWORD, GUID*, GUID*)
{
    return ERROR_SUCCESS;
}
DWORD WINAPI CloudXInputGetBatteryInformation(DWORD, BYTE, XINPUT_BATTERY_INFORMATION*)
{
    return ERROR_SUCCESS;
}
}
