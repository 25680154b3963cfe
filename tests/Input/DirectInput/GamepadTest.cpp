// The DirectInput gamepad: the player's pad as a joystick state in the layout of the standard data formats, with
// the range and dead zone of its axes.

#include "DirectInputTestSupport.h"

#include <climits>
#include <cstring>

namespace {

using tests::ComPtr;
using tests::DirectInputTest;
using tevra::GamepadRecord;

constexpr DWORD Centred = 0xFFFFFFFF;

class Gamepad : public DirectInputTest {
protected:
    void SetUp() override
    {
        DirectInputTest::SetUp();
        object = Create8A();
        gamepad = Open(object.Get(), GUID_Joystick, &c_dfDIJoystick);
    }

    DIJOYSTATE State()
    {
        DIJOYSTATE state;
        std::memset(&state, 0x55, sizeof(state));
        EXPECT_EQ(gamepad->GetDeviceState(sizeof(state), &state), DI_OK);
        return state;
    }

    void Pad(const GamepadRecord& pad, uint32_t index = 0) { Dispatch({tests::GamepadRecord(index, pad)}); }

    HRESULT SetRange(DWORD how, DWORD which, LONG min, LONG max)
    {
        DIPROPRANGE range = {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), which, how}, min, max};
        return gamepad->SetProperty(DIPROP_RANGE, &range.diph);
    }

    HRESULT SetDeadZone(DWORD how, DWORD which, DWORD value)
    {
        DIPROPDWORD zone = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), which, how}, value};
        return gamepad->SetProperty(DIPROP_DEADZONE, &zone.diph);
    }

    ComPtr<IDirectInput8A> object;
    ComPtr<IDirectInputDevice8A> gamepad;
};

TEST_F(Gamepad, StartsCentredWithNothingPressed)
{
    DIJOYSTATE state = State();
    for (LONG axis :
         {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1]}) {
        EXPECT_EQ(axis, 32767);
    }
    for (DWORD pov : state.rgdwPOV) EXPECT_EQ(pov, Centred);
    for (BYTE button : state.rgbButtons) EXPECT_EQ(button, 0);
}

TEST_F(Gamepad, PadRecordsBecomeTheJoystickStateInBothStandardFormats)
{
    struct Expected {
        LONG lX, lY, lZ, lRx, lRy, lRz;
        DWORD pov;
        BYTE buttons[10];
    };
    struct Case {
        const char* name;
        uint32_t pad;
        GamepadRecord record;
        Expected expected;
    } cases[] = {
        {"up, right and A at full left stick up and right",
         0,
         {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_A, 0, 0, 32767, 32767, 0, 0},
         {65535, 0, 32767, 32767, 32767, 32767, 4500, {0x80}}},
        {"the other pads drive the same gamepad",
         3,
         {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_A, 0, 0, 32767, 32767, 0, 0},
         {65535, 0, 32767, 32767, 32767, 32767, 4500, {0x80}}},
        {"inside the dead zone", 0, {0, 0, 0, 3276, -3276, 0, 0}, {32767, 32767, 32767, 32767, 32767, 32767, Centred}},
        {"just outside it", 0, {0, 0, 0, 3277, 0, 0, 0}, {36044, 32767, 32767, 32767, 32767, 32767, Centred}},
        {"full down and left",
         0,
         {0, 0, 0, -32768, -32768, -32767, -32768},
         {0, 65535, 0, 32767, 32767, 65535, Centred}},
        {"full triggers; a released trigger reads the middle",
         0,
         {0, 255, 128, 0, 0, 0, 0},
         {32767, 32767, 32767, 65535, 49215, 32767, Centred}},
        {"the ten buttons in their order",
         0,
         {XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_RIGHT_SHOULDER | XINPUT_GAMEPAD_START |
              XINPUT_GAMEPAD_RIGHT_THUMB | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT,
          0, 0, 0, 0, 0, 0},
         {32767, 32767, 32767, 32767, 32767, 32767, 22500, {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80}}},
    };
    for (const DIDATAFORMAT* format : {&c_dfDIJoystick, &c_dfDIJoystick2}) {
        ASSERT_EQ(gamepad->SetDataFormat(format), DI_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (format == &c_dfDIJoystick ? " (c_dfDIJoystick)" : " (c_dfDIJoystick2)"));
            Pad(c.record, c.pad);
            DIJOYSTATE2 state;
            std::memset(&state, 0x55, sizeof(state));
            DWORD size = format == &c_dfDIJoystick ? sizeof(DIJOYSTATE) : sizeof(DIJOYSTATE2);
            ASSERT_EQ(gamepad->GetDeviceState(size, &state), DI_OK);
            const Expected& e = c.expected;
            EXPECT_EQ(state.lX, e.lX);
            EXPECT_EQ(state.lY, e.lY);
            EXPECT_EQ(state.lZ, e.lZ);
            EXPECT_EQ(state.lRx, e.lRx);
            EXPECT_EQ(state.lRy, e.lRy);
            EXPECT_EQ(state.lRz, e.lRz);
            EXPECT_EQ(state.rglSlider[0], 32767);
            EXPECT_EQ(state.rglSlider[1], 32767);
            // Every POV entry of the standard formats asks for any hat, which is the only one.
            for (DWORD pov : state.rgdwPOV) EXPECT_EQ(pov, e.pov);
            for (int i = 0; i < 10; ++i) EXPECT_EQ(state.rgbButtons[i], e.buttons[i]) << "button " << i;
            // c_dfDIJoystick2's buttons past the pad's read released rather than failing the call.
            int buttons = format == &c_dfDIJoystick ? 32 : 128;
            for (int i = 10; i < buttons; ++i) EXPECT_EQ(state.rgbButtons[i], 0) << "button " << i;
        }
    }
}

TEST_F(Gamepad, OnlyTheFirstHatExists)
{
    DIOBJECTDATAFORMAT entries[] = {
        {&GUID_POV, 0, DIDFT_POV | DIDFT_MAKEINSTANCE(0), 0},
        {&GUID_POV, 4, DIDFT_POV | DIDFT_MAKEINSTANCE(1), 0},
        {&GUID_POV, 8, DIDFT_POV | DIDFT_MAKEINSTANCE(3), 0},
        {nullptr, 12, DIDFT_POV | DIDFT_MAKEINSTANCE(2), 0},
    };
    DIDATAFORMAT format = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, 16, 4, entries};
    ASSERT_EQ(gamepad->SetDataFormat(&format), DI_OK);
    Pad({XINPUT_GAMEPAD_DPAD_LEFT, 0, 0, 0, 0, 0, 0});
    DWORD povs[4] = {};
    ASSERT_EQ(gamepad->GetDeviceState(sizeof(povs), povs), DI_OK);
    EXPECT_EQ(povs[0], 27000u);
    // The others stay centred: 0 would read as held north.
    EXPECT_EQ(povs[1], Centred);
    EXPECT_EQ(povs[2], Centred);
    EXPECT_EQ(povs[3], Centred);
}

TEST_F(Gamepad, ObjectsThatItLacksFailUnlessOptional)
{
    DIJOYSTATE state;
    struct Case {
        const char* name;
        DIOBJECTDATAFORMAT entry;
        HRESULT result;
        DWORD value;  // what the optional entry reads
    } cases[] = {
        {"button 40", {&GUID_Button, 48, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(40), 0}, E_INVALIDARG, 0},
        {"optional button 40", {&GUID_Button, 48, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(40) | DIDFT_OPTIONAL, 0}, DI_OK, 0},
        {"slider 2", {&GUID_Slider, 24, DIDFT_AXIS | DIDFT_MAKEINSTANCE(2), 0}, E_INVALIDARG, 0},
        {"optional slider 2", {&GUID_Slider, 24, DIDFT_AXIS | DIDFT_MAKEINSTANCE(2) | DIDFT_OPTIONAL, 0}, DI_OK, 0},
        {"absolute axis 6", {nullptr, 0, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(6), 0}, E_INVALIDARG, 0},
        {"optional hat 4", {nullptr, 32, DIDFT_POV | DIDFT_MAKEINSTANCE(4) | DIDFT_OPTIONAL, 0}, DI_OK, Centred},
        {"past the caller's buffer",
         {&GUID_XAxis, sizeof(DIJOYSTATE) - 2, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
         E_INVALIDARG,
         0},
        {"at the top of 32 bits", {&GUID_XAxis, 0xFFFFFFFE, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DIDATAFORMAT format = {sizeof(DIDATAFORMAT),
                               sizeof(DIOBJECTDATAFORMAT),
                               DIDF_ABSAXIS,
                               sizeof(DIJOYSTATE),
                               1,
                               const_cast<DIOBJECTDATAFORMAT*>(&c.entry)};
        ASSERT_EQ(gamepad->SetDataFormat(&format), DI_OK);
        std::memset(&state, 0x55, sizeof(state));
        EXPECT_EQ(gamepad->GetDeviceState(sizeof(state), &state), c.result);
        if (c.result == DI_OK) {
            DWORD read = 0;
            std::memcpy(&read, reinterpret_cast<BYTE*>(&state) + c.entry.dwOfs,
                        c.entry.dwType & DIDFT_BUTTON ? 1 : sizeof(read));
            EXPECT_EQ(read, c.value);
        }
    }
    EXPECT_EQ(gamepad->GetDeviceState(sizeof(state), nullptr), E_INVALIDARG);
}

TEST_F(Gamepad, RangesApplyAtOnceAndToTheNextRecord)
{
    ASSERT_EQ(SetRange(DIPH_DEVICE, 0, -1000, 1000), DI_OK);
    DIJOYSTATE state = State();
    for (LONG axis : {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz}) EXPECT_EQ(axis, 0);
    EXPECT_EQ(state.rglSlider[0], 32767) << "the sliders keep their range";
    Pad({0, 0, 0, -32768, 0, 0, 0});
    EXPECT_EQ(State().lX, -1000);
    Pad({0, 0, 0, 32767, 0, 0, 0});
    EXPECT_EQ(State().lX, 1000);

    // By id: the absolute axis numbered in bits 8 to 15.
    ASSERT_EQ(SetRange(DIPH_BYID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1), 0, 100), DI_OK);
    EXPECT_EQ(State().lY, 50);
    EXPECT_EQ(SetRange(DIPH_BYID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(7), 0, 100), DI_OK);
    EXPECT_EQ(SetRange(DIPH_BYID, DIDFT_AXIS | DIDFT_MAKEINSTANCE(0), 0, 100), DI_OK);
    EXPECT_EQ(State().rglSlider[0], 32767);

    // By offset: the axis that the game's data format puts there.
    ASSERT_EQ(SetRange(DIPH_BYOFFSET, DIJOFS_RZ, -10, 10), DI_OK);
    Pad({0, 0, 0, 0, 0, 0, 0});
    state = State();
    EXPECT_EQ(state.lRz, 0);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 50);
    EXPECT_EQ(SetRange(DIPH_BYOFFSET, DIJOFS_SLIDER(0), -10, 10), DI_OK);
    EXPECT_EQ(SetRange(DIPH_BYOFFSET, 200, -10, 10), DI_OK);
    EXPECT_EQ(State().rglSlider[0], 32767);

    DIPROPRANGE range = {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0, 0};
    ASSERT_EQ(gamepad->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMin, -1000);
    EXPECT_EQ(range.lMax, 1000);
    range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(5), DIPH_BYID};
    ASSERT_EQ(gamepad->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMax, 10);
    range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET};
    EXPECT_EQ(gamepad->GetProperty(DIPROP_RANGE, &range.diph), E_NOTIMPL);
    range.diph.dwSize = sizeof(DIPROPRANGE) - 1;
    EXPECT_EQ(gamepad->SetProperty(DIPROP_RANGE, &range.diph), E_INVALIDARG);
}

TEST_F(Gamepad, RangesOfAnySizeAndDirection)
{
    // The ends' difference does not fit 32 bits; the value at full deflection saturates.
    ASSERT_EQ(SetRange(DIPH_DEVICE, 0, INT_MIN, INT_MAX), DI_OK);
    EXPECT_EQ(State().lX, 0);
    Pad({0, 0, 0, 32767, -32768, 0, 0});
    DIJOYSTATE state = State();
    EXPECT_EQ(state.lX, INT_MAX);
    EXPECT_EQ(state.lY, INT_MAX);
    Pad({0, 0, 0, -32768, 0, 0, 0});
    EXPECT_EQ(State().lX, INT_MIN);

    // A reversed range mirrors the axis.
    ASSERT_EQ(SetRange(DIPH_DEVICE, 0, 1000, -1000), DI_OK);
    Pad({0, 0, 0, 32767, 0, 0, 0});
    EXPECT_EQ(State().lX, -1000);
}

TEST_F(Gamepad, DeadZonesReadBackAsSet)
{
    ASSERT_EQ(SetDeadZone(DIPH_DEVICE, 0, 2500), DI_OK);
    Pad({0, 0, 0, 8000, 0, 0, 0});
    EXPECT_EQ(State().lX, 32767);
    Pad({0, 0, 0, 8192, 0, 0, 0});
    EXPECT_EQ(State().lX, 40959);

    DIPROPDWORD zone = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
    for (DWORD value = 0; value <= 10000; ++value) {
        ASSERT_EQ(SetDeadZone(DIPH_BYID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(2), value), DI_OK);
        zone.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(2), DIPH_BYID};
        ASSERT_EQ(gamepad->GetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
        ASSERT_EQ(zone.dwData, value);
    }
    zone.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    ASSERT_EQ(gamepad->GetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
    EXPECT_EQ(zone.dwData, 2500u);
    EXPECT_EQ(SetDeadZone(DIPH_BYOFFSET, DIJOFS_X, 0), DI_PROPNOEFFECT);
    EXPECT_EQ(SetDeadZone(DIPH_BYID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(6), 0), DI_OK);
    zone.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET};
    EXPECT_EQ(gamepad->GetProperty(DIPROP_DEADZONE, &zone.diph), E_NOTIMPL);
}

TEST_F(Gamepad, BuffersNothingAndDescribesItself)
{
    DWORD count = 1;
    EXPECT_EQ(gamepad->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DIERR_NOTBUFFERED);
    DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
    ASSERT_EQ(gamepad->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    Pad({XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0});
    Pad({0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(Take(gamepad.Get()).empty());
    size.dwData = 0;
    ASSERT_EQ(gamepad->GetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    EXPECT_EQ(size.dwData, 8u);

    static std::vector<DIDEVICEOBJECTINSTANCEA> objects;
    auto collect = [](LPCDIDEVICEOBJECTINSTANCEA object, LPVOID) -> BOOL {
        objects.push_back(*object);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(gamepad->EnumObjects(collect, nullptr, DIDFT_ALL), DI_OK);
    ASSERT_EQ(objects.size(), 19u);
    EXPECT_STREQ(objects[3].tszName, "X Rotation");
    EXPECT_EQ(objects[3].dwType, 0x302u);
    EXPECT_EQ(objects[3].wUsage, 0x33);
    EXPECT_EQ(objects[7].dwType, 0x103u);
    EXPECT_EQ(objects[8].dwOfs, DWORD{DIJOFS_POV(0)});
    EXPECT_STREQ(objects[18].tszName, "Button 9");
    EXPECT_EQ(objects[18].wUsagePage, 9);
    EXPECT_EQ(objects[18].wUsage, 10);

    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(gamepad->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwDevType, 0x10215u);
    EXPECT_EQ(caps.dwAxes, 6u);
    EXPECT_EQ(caps.dwButtons, 10u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    DIPROPDWORD granularity = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
    ASSERT_EQ(gamepad->GetProperty(DIPROP_GRANULARITY, &granularity.diph), DI_OK);
    EXPECT_EQ(granularity.dwData, 1u);
}

}  // namespace
