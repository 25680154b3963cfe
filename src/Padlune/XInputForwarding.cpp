#include "Padlune/XInputForwarding.h"

#include "Padlune/PadluneConfiguration.h"

#include <bit>
#include <cstring>

namespace tevra {

PadluneXInputTable SystemXInputTable = {};
PadluneXInputTable CloudXInputTable = {};
PadluneXInputTable ActiveXInputTable = {};

namespace {

HMODULE systemLibrary = nullptr;
HMODULE cloudLibrary = nullptr;

constexpr UINT MissingLibraryExitCode = 4;

// What an entry without a function answers: no pad there.
DWORD WINAPI NoGetState(DWORD, XINPUT_STATE*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}
DWORD WINAPI NoSetState(DWORD, XINPUT_VIBRATION*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}
DWORD WINAPI NoGetCapabilities(DWORD, DWORD, XINPUT_CAPABILITIES*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}
void WINAPI NoEnable(BOOL) {}
DWORD WINAPI NoGetDSoundAudioDeviceGuids(DWORD, GUID*, GUID*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}
DWORD WINAPI NoGetBatteryInformation(DWORD, BYTE, XINPUT_BATTERY_INFORMATION*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}
DWORD WINAPI NoGetKeystroke(DWORD, DWORD, PXINPUT_KEYSTROKE)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}

template <typename Function>
Function* Lookup(HMODULE library, const char* name)
{
    return std::bit_cast<Function*>(library ? GetProcAddress(library, name) : nullptr);
}

template <typename Function>
void FillEmpty(Function*& entry, Function* stub)
{
    if (!entry) entry = stub;
}

[[noreturn]] void Refuse(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
    ExitProcess(MissingLibraryExitCode);
}

// Looks a main-library export up; the first one missing ends the process.
template <typename Function>
void Require(const char* name, Function*& entry)
{
    entry = Lookup<Function>(cloudLibrary, name);
    if (!entry) Refuse(name, "Missing XInput entry point");
}

}  // namespace

void LoadSystemXInputEntries()
{
    char path[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    static constexpr char Name[] = "\\XInput1_3.dll";
    if (length > 0 && length + std::strlen(Name) < sizeof(path)) {
        std::memcpy(path + length, Name, sizeof(Name));
        systemLibrary = LoadLibraryA(path);
    }
    SystemXInputTable = {
        Lookup<decltype(XInputGetState)>(systemLibrary, "XInputGetState"),
        Lookup<decltype(XInputSetState)>(systemLibrary, "XInputSetState"),
        Lookup<decltype(XInputGetCapabilities)>(systemLibrary, "XInputGetCapabilities"),
        Lookup<decltype(XInputEnable)>(systemLibrary, "XInputEnable"),
        Lookup<decltype(XInputGetDSoundAudioDeviceGuids)>(systemLibrary, "XInputGetDSoundAudioDeviceGuids"),
        Lookup<decltype(XInputGetBatteryInformation)>(systemLibrary, "XInputGetBatteryInformation"),
        Lookup<decltype(XInputGetKeystroke)>(systemLibrary, "XInputGetKeystroke"),
    };
}

void LoadCloudXInputEntries()
{
    cloudLibrary = LoadLibraryA(Configuration.xinputLibraryPath.c_str());
    if (!cloudLibrary) Refuse(Configuration.xinputLibraryPath.c_str(), "Missing XInput");
    Require("CloudXInputGetState", CloudXInputTable.getState);
    Require("CloudXInputSetState", CloudXInputTable.setState);
    Require("CloudXInputGetCapabilities", CloudXInputTable.getCapabilities);
    Require("CloudXInputEnable", CloudXInputTable.enable);
    Require("CloudXInputGetDSoundAudioDeviceGuids", CloudXInputTable.getDSoundAudioDeviceGuids);
    Require("CloudXInputGetBatteryInformation", CloudXInputTable.getBatteryInformation);
    Require("CloudXInputGetKeystroke", CloudXInputTable.getKeystroke);
}

void SelectXInputTable()
{
    LoadSystemXInputEntries();
    switch (Configuration.mode) {
    case PadluneSystem:
    case PadluneLogging:
        ActiveXInputTable = SystemXInputTable;
        break;
    case PadluneCloud:
    case PadluneLocal:
        LoadCloudXInputEntries();
        ActiveXInputTable = CloudXInputTable;
        break;
    default:
        break;
    }
    FillEmpty(ActiveXInputTable.getState, &NoGetState);
    FillEmpty(ActiveXInputTable.setState, &NoSetState);
    FillEmpty(ActiveXInputTable.getCapabilities, &NoGetCapabilities);
    FillEmpty(ActiveXInputTable.enable, &NoEnable);
    FillEmpty(ActiveXInputTable.getDSoundAudioDeviceGuids, &NoGetDSoundAudioDeviceGuids);
    FillEmpty(ActiveXInputTable.getBatteryInformation, &NoGetBatteryInformation);
    FillEmpty(ActiveXInputTable.getKeystroke, &NoGetKeystroke);
}

void FreeXInputLibraries()
{
    if (cloudLibrary) FreeLibrary(cloudLibrary);
    if (systemLibrary) FreeLibrary(systemLibrary);
    cloudLibrary = nullptr;
    systemLibrary = nullptr;
}

}  // namespace tevra
