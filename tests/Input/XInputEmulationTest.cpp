// XInput from the virtual pads, and merged with a real pad, which a stand-in for the system function plays here:
// this machine has none.

#include "Input/XInput/XInputEmulation.h"
#include "Input/InputDispatcher.h"
#include "Input/XInput/SystemXInput.h"
#include "InputTestSupport.h"

namespace {

XINPUT_GAMEPAD realPad = {};
int realCalls = 0;

DWORD WINAPI StandInGetState(DWORD, XINPUT_STATE* state)
{
    ++realCalls;
    state->dwPacketNumber = 999;
    state->Gamepad = realPad;
    return ERROR_DEVICE_NOT_CONNECTED;  // ignored: the real pad only contributes
}

DWORD WINAPI StandInGetKeystroke(DWORD, DWORD, PXINPUT_KEYSTROKE keystroke)
{
    keystroke->VirtualKey = VK_PAD_A;
    return ERROR_SUCCESS;
}

class XInputEmulation : public testing::Test {
protected:
    void SetUp() override
    {
        tevra::RealXInputTable = {};
        tevra::RealXInputTable.getState = &StandInGetState;
        tevra::RealXInputTable.getKeystroke = &StandInGetKeystroke;
        realPad = {};
        realCalls = 0;
    }
    void TearDown() override { tevra::RealXInputTable = {}; }

    XINPUT_STATE Read(DWORD pad)
    {
        XINPUT_STATE state = {};
        EXPECT_EQ(tevra::XInputDispatch.getState(pad, &state), static_cast<DWORD>(ERROR_SUCCESS));
        return state;
    }
};

TEST_F(XInputEmulation, ARealPadIsMergedWhileHonoured)
{
    tevra::SetHonorRealGamepad(true);
    tevra::StoreGamepadState(1, {XINPUT_GAMEPAD_B, 0, 7, 0, -5, 0, 0});
    DWORD packet = Read(1).dwPacketNumber;

    struct Case {
        const char* name;
        XINPUT_GAMEPAD real;
        BYTE leftTrigger, rightTrigger;
        SHORT thumbLX, thumbLY;
    } cases[] = {
        {"real trigger where the virtual one rests", {XINPUT_GAMEPAD_A, 100, 50, 300, 400, 0, 0}, 100, 7, 300, -5},
        {"no real pad contributes nothing", {}, 0, 7, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        realPad = c.real;
        XINPUT_STATE merged = Read(1);
        EXPECT_EQ(merged.dwPacketNumber, packet) << "a real pad does not change the packet number";
        EXPECT_EQ(merged.Gamepad.wButtons, XINPUT_GAMEPAD_B | c.real.wButtons);
        EXPECT_EQ(merged.Gamepad.bLeftTrigger, c.leftTrigger);
        EXPECT_EQ(merged.Gamepad.bRightTrigger, c.rightTrigger);
        EXPECT_EQ(merged.Gamepad.sThumbLX, c.thumbLX);
        EXPECT_EQ(merged.Gamepad.sThumbLY, c.thumbLY);
    }
    // A virtual trigger of 5 wins over the real 100.
    tevra::StoreGamepadState(1, {0, 5, 0, 0, 0, 0, 0});
    realPad = {XINPUT_GAMEPAD_A, 100, 0, 0, 0, 0, 0};
    EXPECT_EQ(Read(1).Gamepad.bLeftTrigger, 5);

    XINPUT_KEYSTROKE keystroke = {};
    EXPECT_EQ(tevra::XInputDispatch.getKeystroke(0, 0, &keystroke), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(keystroke.VirtualKey, VK_PAD_A);
    // The system library lacks a battery function here: answered as if the real pad were not honoured.
    XINPUT_BATTERY_INFORMATION battery = {};
    EXPECT_EQ(tevra::XInputDispatch.getBatteryInformation(0, BATTERY_DEVTYPE_GAMEPAD, &battery),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(battery.BatteryType, BATTERY_TYPE_WIRED);
}

TEST_F(XInputEmulation, AConnectedPlayerIsAnsweredFromTheVirtualPadsAlone)
{
    tevra::SetHonorRealGamepad(false);
    realPad = {XINPUT_GAMEPAD_A, 100, 0, 0, 0, 0, 0};
    tevra::StoreGamepadState(2, {XINPUT_GAMEPAD_X, 0, 0, 0, 0, 0, 0});
    XINPUT_STATE state = Read(2);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_X);
    EXPECT_EQ(state.Gamepad.bLeftTrigger, 0);
    EXPECT_EQ(realCalls, 0);

    XINPUT_KEYSTROKE keystroke = {};
    keystroke.VirtualKey = 0x4242;
    EXPECT_EQ(tevra::XInputDispatch.getKeystroke(0, 0, &keystroke), static_cast<DWORD>(ERROR_EMPTY));
    EXPECT_EQ(keystroke.VirtualKey, 0x4242) << "the record is not written";

    XINPUT_BATTERY_INFORMATION battery = {};
    EXPECT_EQ(tevra::XInputDispatch.getBatteryInformation(1, BATTERY_DEVTYPE_GAMEPAD, &battery),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(battery.BatteryType, BATTERY_TYPE_WIRED);
    EXPECT_EQ(battery.BatteryLevel, BATTERY_LEVEL_FULL);

    XINPUT_VIBRATION vibration = {1000, 2000};
    EXPECT_EQ(tevra::XInputDispatch.setState(0, &vibration), static_cast<DWORD>(ERROR_SUCCESS));
    GUID render = {1}, capture = {2};
    EXPECT_EQ(tevra::XInputDispatch.getDSoundAudioDeviceGuids(0, &render, &capture), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(render, GUID{});
    EXPECT_EQ(capture, GUID{});
}

TEST_F(XInputEmulation, CapabilitiesAreFixedAndBadArgumentsAreRefused)
{
    for (DWORD pad : {0u, 3u, 7u}) {
        XINPUT_CAPABILITIES caps;
        std::memset(&caps, 0xCC, sizeof(caps));
        EXPECT_EQ(tevra::XInputDispatch.getCapabilities(pad, XINPUT_FLAG_GAMEPAD, &caps),
                  static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);
        EXPECT_EQ(caps.SubType, XINPUT_DEVSUBTYPE_GAMEPAD);
        EXPECT_EQ(caps.Flags, 0);
        EXPECT_EQ(caps.Gamepad.wButtons, 0xF3FF);
        EXPECT_EQ(caps.Gamepad.bLeftTrigger, 0xFF);
        EXPECT_EQ(caps.Gamepad.bRightTrigger, 0xFF);
        EXPECT_EQ(caps.Gamepad.sThumbLX, 0x7FFF);
        EXPECT_EQ(caps.Gamepad.sThumbRY, 0x7FFF);
        EXPECT_EQ(caps.Vibration.wLeftMotorSpeed, 0);
        EXPECT_EQ(caps.Vibration.wRightMotorSpeed, 0);
    }
    XINPUT_STATE untouched;
    std::memset(&untouched, 0xCC, sizeof(untouched));
    for (DWORD pad : {4u, 0xFFFFFFFFu}) {
        EXPECT_EQ(tevra::XInputDispatch.getState(pad, &untouched), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    }
    EXPECT_EQ(untouched.dwPacketNumber, 0xCCCCCCCCu);
    EXPECT_EQ(tevra::XInputDispatch.getState(0, nullptr), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(tevra::XInputDispatch.getCapabilities(0, 0, nullptr), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

}  // namespace
