/*
 * Answers the XInput calls from the virtual pads and decides on each call whether the real library
 * takes part. RealWhenHonoured is the one gate: it gives null when the flag is clear or the entry
 * is missing, and the caller goes on without the real pad. State queries merge both sources,
 * battery and keystroke queries are handed over whole, and vibration, capabilities and audio
 * devices never reach the real library.
 */
#include "Input/XInput/XInputEmulation.h"

#include "Input/VirtualInputState.h"
#include "Input/XInput/SystemXInput.h"
#include "Utility/PropertyStore.h"

namespace tevra {

// The order must follow the members of XInputFunctions; as all seven signatures differ, a swapped
// pair does not compile.
const XInputFunctions XInputDispatch = {
    &EmulatedXInputGetState,
    &EmulatedXInputSetState,
    &EmulatedXInputGetCapabilities,
    &EmulatedXInputEnable,
    &EmulatedXInputGetDSoundAudioDeviceGuids,
    &EmulatedXInputGetBatteryInformation,
    &EmulatedXInputGetKeystroke,
};

std::atomic<uint8_t> HonorRealGamepadFlag{0};

namespace {

// The real function, when the real pad is honoured and the system library has it.
template <typename Function>
Function* RealWhenHonoured(Function* real)
{
    // Relaxed order is enough because the flag guards no other data; a call already past this test
    // may still use the real pad.
    return HonorRealGamepadFlag.load(std::memory_order_relaxed) ? real : nullptr;
}

template <typename T>
T PreferVirtual(T virtualValue, T realValue)
{
    // Zero counts as untouched. A virtual trigger of 40 beats a real 200, while a virtual 0 lets
    // the 200 through.
    return virtualValue ? virtualValue : realValue;
}

constexpr WORD AllButtons = 0xF3FF;

}  // namespace

void SetHonorRealGamepad(bool honor)
{
    HonorRealGamepadFlag = honor ? 1 : 0;
}

void XInputDispatchTable()
{
    SetHonorRealGamepad(GetBoolProperty("Cloud.Input.HonorRealGamepad", true));
}

DWORD WINAPI EmulatedXInputGetState(DWORD index, XINPUT_STATE* state)
{
    // The index is checked here because State reads its array without a check.
    if (index >= VirtualPadCount || !state) return ERROR_BAD_ARGUMENTS;
    XINPUT_STATE pad = VirtualInput.pads.State(index);
    if (auto real = RealWhenHonoured(RealXInputTable.getState)) {
        // The real call's result is not looked at; zeroed beforehand, whatever it leaves unfilled
        // merges as no input.
        XINPUT_STATE other = {};
        real(index, &other);
        XINPUT_GAMEPAD& merged = pad.Gamepad;
        const XINPUT_GAMEPAD& from = other.Gamepad;
        // A button counts as held when either pad holds it: 0x1000 and 0x0001 give 0x1001.
        merged.wButtons |= from.wButtons;
        merged.bLeftTrigger = PreferVirtual(merged.bLeftTrigger, from.bLeftTrigger);
        merged.bRightTrigger = PreferVirtual(merged.bRightTrigger, from.bRightTrigger);
        merged.sThumbLX = PreferVirtual(merged.sThumbLX, from.sThumbLX);
        merged.sThumbLY = PreferVirtual(merged.sThumbLY, from.sThumbLY);
        merged.sThumbRX = PreferVirtual(merged.sThumbRX, from.sThumbRX);
        merged.sThumbRY = PreferVirtual(merged.sThumbRY, from.sThumbRY);
    }
    *state = pad;
    return ERROR_SUCCESS;
}

DWORD WINAPI EmulatedXInputSetState(DWORD, XINPUT_VIBRATION*)
{
    return ERROR_SUCCESS;
}

DWORD WINAPI EmulatedXInputGetCapabilities(DWORD, DWORD, XINPUT_CAPABILITIES* capabilities)
{
    // The index is ignored, so each one reports a full gamepad, even a pad that has had no record
    // yet.
    if (!capabilities) return ERROR_BAD_ARGUMENTS;
    *capabilities = {};
    capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    capabilities->Gamepad.wButtons = AllButtons;
    capabilities->Gamepad.bLeftTrigger = 0xFF;
    capabilities->Gamepad.bRightTrigger = 0xFF;
    capabilities->Gamepad.sThumbLX = 0x7FFF;
    capabilities->Gamepad.sThumbLY = 0x7FFF;
    capabilities->Gamepad.sThumbRX = 0x7FFF;
    capabilities->Gamepad.sThumbRY = 0x7FFF;
    return ERROR_SUCCESS;
}

void WINAPI EmulatedXInputEnable(BOOL enable)
{
    // Only the real library is switched; the virtual pads keep reporting after a FALSE.
    if (auto real = RealWhenHonoured(RealXInputTable.enable)) real(enable);
}

DWORD WINAPI EmulatedXInputGetDSoundAudioDeviceGuids(DWORD, GUID* render, GUID* capture)
{
    if (render) *render = GUID{};
    if (capture) *capture = GUID{};
    return ERROR_SUCCESS;
}

DWORD WINAPI EmulatedXInputGetBatteryInformation(DWORD index, BYTE deviceType, XINPUT_BATTERY_INFORMATION* info)
{
    // The real function gets the arguments unchecked; the null test covers only the emulated
    // answer.
    if (auto real = RealWhenHonoured(RealXInputTable.getBatteryInformation)) return real(index, deviceType, info);
    if (!info) return ERROR_BAD_ARGUMENTS;
    info->BatteryType = BATTERY_TYPE_WIRED;
    info->BatteryLevel = BATTERY_LEVEL_FULL;
    return ERROR_SUCCESS;
}

DWORD WINAPI EmulatedXInputGetKeystroke(DWORD index, DWORD reserved, PXINPUT_KEYSTROKE keystroke)
{
    // Virtual buttons produce no keystrokes, so without the real pad the queue reads as empty.
    if (auto real = RealWhenHonoured(RealXInputTable.getKeystroke)) return real(index, reserved, keystroke);
    return ERROR_EMPTY;
}

}  // namespace tevra
