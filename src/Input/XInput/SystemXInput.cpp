/*
 * Fills the table of real XInput functions by looking each one up by name in a library loaded at
 * run time. An entry ends up either callable or null, so callers must test it first.
 */
#include "Input/XInput/SystemXInput.h"

#include "Common/Utility/DebugPrint.h"

#include <bit>
#include <string>

namespace tevra {

XInputFunctions RealXInputTable = {};

namespace {

template <typename Function>
void Resolve(HMODULE library, const char* name, Function*& entry)
{
    // Without a library all seven entries become null, each with its own message.
    FARPROC address = library ? GetProcAddress(library, name) : nullptr;
    entry = std::bit_cast<Function*>(address);
    if (!entry) DebugPrint("ERROR - Could not resolve the system XInput function '%s'\n", name);
}

}  // namespace

void LoadSystemXInput()
{
    LoadLibraryA("xinput1_3.dll");

    char folder[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    HMODULE library = nullptr;
    // GetSystemDirectoryA gives 0 on failure and the needed size when the buffer is too short;
    // both leave library null.
    if (length > 0 && length < MAX_PATH) {
        std::string path = std::string(folder, length) + "\\xinput1_3.dll";
        // The full path matters: the bare name could find the copy loaded above again.
        library = LoadLibraryA(path.c_str());
    }
    Resolve(library, "XInputGetState", RealXInputTable.getState);
    Resolve(library, "XInputSetState", RealXInputTable.setState);
    Resolve(library, "XInputGetCapabilities", RealXInputTable.getCapabilities);
    Resolve(library, "XInputEnable", RealXInputTable.enable);
    Resolve(library, "XInputGetDSoundAudioDeviceGuids", RealXInputTable.getDSoundAudioDeviceGuids);
    Resolve(library, "XInputGetBatteryInformation", RealXInputTable.getBatteryInformation);
    Resolve(library, "XInputGetKeystroke", RealXInputTable.getKeystroke);
}

}  // namespace tevra
