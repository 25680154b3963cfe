#pragma once
// The seven XInput functions as one table, in the order of the library's CloudXInput exports.

#include <windows.h>
#include <xinput.h>

namespace tevra {

struct XInputFunctions {
    decltype(&XInputGetState) getState;
    decltype(&XInputSetState) setState;
    decltype(&XInputGetCapabilities) getCapabilities;
    decltype(&XInputEnable) enable;
    decltype(&XInputGetDSoundAudioDeviceGuids) getDSoundAudioDeviceGuids;
    decltype(&XInputGetBatteryInformation) getBatteryInformation;
    decltype(&XInputGetKeystroke) getKeystroke;
};

}  // namespace tevra
