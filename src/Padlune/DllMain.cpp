// The forwarding XInput library: placed beside a game under the system library's name, it sends each XInput call
// unchanged to the main library or to the system library, as its properties say.

#include "Padlune/PadluneConfiguration.h"
#include "Padlune/XInputForwarding.h"

#include <windows.h>
#include <xinput.h>

namespace {

// The configuration is read while the loader maps the library, before the entry routine runs.
const bool configurationLoaded = (tevra::LoadPadluneConfiguration(), true);

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    (void)configurationLoaded;
    if (reason == DLL_PROCESS_ATTACH) tevra::SelectXInputTable();
    // At process exit the libraries go with the process; only an unload of this library frees them.
    if (reason == DLL_PROCESS_DETACH && !reserved) tevra::FreeXInputLibraries();
    return TRUE;
}

// Each export is a tail call through its entry of the active table.
DWORD WINAPI XInputGetState(DWORD index, XINPUT_STATE* state)
{
    return tevra::ActiveXInputTable.getState(index, state);
}

DWORD WINAPI XInputSetState(DWORD index, XINPUT_VIBRATION* vibration)
{
    return tevra::ActiveXInputTable.setState(index, vibration);
}

DWORD WINAPI XInputGetCapabilities(DWORD index, DWORD flags, XINPUT_CAPABILITIES* capabilities)
{
    return tevra::ActiveXInputTable.getCapabilities(index, flags, capabilities);
}

void WINAPI XInputEnable(BOOL enable)
{
    tevra::ActiveXInputTable.enable(enable);
}

DWORD WINAPI XInputGetDSoundAudioDeviceGuids(DWORD index, GUID* render, GUID* capture)
{
    return tevra::ActiveXInputTable.getDSoundAudioDeviceGuids(index, render, capture);
}

DWORD WINAPI XInputGetBatteryInformation(DWORD index, BYTE deviceType, XINPUT_BATTERY_INFORMATION* info)
{
    return tevra::ActiveXInputTable.getBatteryInformation(index, deviceType, info);
}

DWORD WINAPI XInputGetKeystroke(DWORD index, DWORD reserved, PXINPUT_KEYSTROKE keystroke)
{
    return tevra::ActiveXInputTable.getKeystroke(index, reserved, keystroke);
}
}
