#pragma once
// Where the game's XInput calls go: three tables of the seven functions, filled once at process attach. The exports
// call through the active one.

#include <windows.h>
#include <xinput.h>

namespace tevra {

struct PadluneXInputTable {
    decltype(&XInputGetState) getState;
    decltype(&XInputSetState) setState;
    decltype(&XInputGetCapabilities) getCapabilities;
    decltype(&XInputEnable) enable;
    decltype(&XInputGetDSoundAudioDeviceGuids) getDSoundAudioDeviceGuids;
    decltype(&XInputGetBatteryInformation) getBatteryInformation;
    decltype(&XInputGetKeystroke) getKeystroke;
};

extern PadluneXInputTable SystemXInputTable;
extern PadluneXInputTable CloudXInputTable;
extern PadluneXInputTable ActiveXInputTable;

// Process attach: the system library in every mode; the main library in the "Cloud" and "Local" modes (or the
// process ends with exit code 4); then the active table, whose empty entries answer "not connected".
void SelectXInputTable();
void LoadSystemXInputEntries();
void LoadCloudXInputEntries();

// Process detach of a library that is being unloaded: the main library, then the system one.
void FreeXInputLibraries();

}  // namespace tevra
