#pragma once
// XInput answered from the player's four virtual pads. While no player is connected a real pad of the server may
// be honoured as well: merged into the virtual state, and asked for what the emulation cannot answer itself.

#include "Input/XInput/XInputFunctions.h"

#include <atomic>
#include <cstdint>

namespace tevra {

// What the library's CloudXInput exports call: the emulated functions.
extern const XInputFunctions XInputDispatch;

// Set when the real pad is consulted: from Cloud.Input.HonorRealGamepad at stage 1, cleared by the game port when the
// player connects.
extern std::atomic<uint8_t> HonorRealGamepadFlag;
void SetHonorRealGamepad(bool honor);

// Stage 1, after LoadSystemXInput: sets HonorRealGamepadFlag from its setting (default true).
void XInputDispatchTable();

DWORD WINAPI EmulatedXInputGetState(DWORD index, XINPUT_STATE* state);
DWORD WINAPI EmulatedXInputSetState(DWORD index, XINPUT_VIBRATION* vibration);
DWORD WINAPI EmulatedXInputGetCapabilities(DWORD index, DWORD flags, XINPUT_CAPABILITIES* capabilities);
void WINAPI EmulatedXInputEnable(BOOL enable);
DWORD WINAPI EmulatedXInputGetDSoundAudioDeviceGuids(DWORD index, GUID* render, GUID* capture);
DWORD WINAPI EmulatedXInputGetBatteryInformation(DWORD index, BYTE deviceType, XINPUT_BATTERY_INFORMATION* info);
DWORD WINAPI EmulatedXInputGetKeystroke(DWORD index, DWORD reserved, PXINPUT_KEYSTROKE keystroke);

}  // namespace tevra
