// Pad 0 as a multimedia joystick. This machine knows no joystick, so a stand-in plays the system function where a
// successful answer is needed; the system's own error is checked as well.

#include "Input/WinMMJoystick.h"
#include "Input/InputDispatcher.h"
#include "InputTestSupport.h"

#include <xinput.h>

namespace {

MMRESULT standInResult = JOYERR_NOERROR;

MMRESULT WINAPI StandInJoyGetPosEx(UINT, LPJOYINFOEX info)
{
    if (standInResult == JOYERR_NOERROR) info->dwXpos = 1;
    return standInResult;
}

MMRESULT WINAPI StandInJoyGetPos(UINT, LPJOYINFO)
{
    return standInResult;
}

struct Expected {
    DWORD x, y, z, r, u, buttons, buttonCount, pov;
};

TEST(WinMMJoystick, PadZeroFillsEveryField)
{
    tevra::RealJoyGetPosEx = &StandInJoyGetPosEx;
    tevra::RealJoyGetPos = &StandInJoyGetPos;
    standInResult = JOYERR_NOERROR;
    struct Case {
        const char* name;
        tevra::GamepadRecord pad;
        Expected expected;
    } cases[] = {
        {"at rest", {}, {32768, 32768, 32768, 32768, 32768, 0, 0, 65535}},
        {"extremes", {0, 255, 0, -32768, 32767, 32767, -32768}, {0, 1, 65408, 65535, 65535, 0, 0, 65535}},
        {"full down is clamped", {0, 255, 255, 0, -32768, 0, 32767}, {32768, 65535, 32768, 1, 32768, 0, 0, 65535}},
        {"A and right thumb",
         {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_RIGHT_THUMB, 0, 0, 0, 0, 0, 0},
         {32768, 32768, 32768, 32768, 32768, 0x201, 2, 65535}},
        {"up and right add to the count only",
         {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_START, 0, 0, 0, 0, 0, 0},
         {32768, 32768, 32768, 32768, 32768, 0x80, 3, 4500}},
        {"all four directions", {0x000F, 0, 255, 0, 0, 0, 0}, {32768, 32768, 128, 32768, 32768, 0, 4, 31500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tevra::StoreGamepadState(0, c.pad);
        JOYINFOEX info;
        std::memset(&info, 0xCC, sizeof(info));
        info.dwSize = sizeof(info);
        info.dwFlags = JOY_RETURNX;
        ASSERT_EQ(tevra::FakeJoyGetPosEx(3, &info), static_cast<MMRESULT>(JOYERR_NOERROR));
        EXPECT_EQ(info.dwSize, sizeof(info));
        EXPECT_EQ(info.dwFlags, 0xFFu);
        EXPECT_EQ(info.dwXpos, c.expected.x);
        EXPECT_EQ(info.dwYpos, c.expected.y);
        EXPECT_EQ(info.dwZpos, c.expected.z);
        EXPECT_EQ(info.dwRpos, c.expected.r);
        EXPECT_EQ(info.dwUpos, c.expected.u);
        EXPECT_EQ(info.dwVpos, 0u);
        EXPECT_EQ(info.dwButtons, c.expected.buttons);
        EXPECT_EQ(info.dwButtonNumber, c.expected.buttonCount);
        EXPECT_EQ(info.dwPOV, c.expected.pov);
        EXPECT_EQ(info.dwReserved1, 0u);
        EXPECT_EQ(info.dwReserved2, 0u);

        JOYINFO plain;
        std::memset(&plain, 0xCC, sizeof(plain));
        ASSERT_EQ(tevra::FakeJoyGetPos(0, &plain), static_cast<MMRESULT>(JOYERR_NOERROR));
        EXPECT_EQ(plain.wXpos, c.expected.x);
        EXPECT_EQ(plain.wYpos, c.expected.y);
        EXPECT_EQ(plain.wZpos, c.expected.z);
        EXPECT_EQ(plain.wButtons, c.expected.buttons);
    }

    // Errors of the system function pass unchanged, with the record untouched.
    standInResult = JOYERR_UNPLUGGED;
    JOYINFOEX info;
    std::memset(&info, 0xCC, sizeof(info));
    EXPECT_EQ(tevra::FakeJoyGetPosEx(0, &info), static_cast<MMRESULT>(JOYERR_UNPLUGGED));
    EXPECT_EQ(info.dwXpos, 0xCCCCCCCCu);
    EXPECT_EQ(tevra::FakeJoyGetPos(0, nullptr), static_cast<MMRESULT>(JOYERR_UNPLUGGED));
}

TEST(WinMMJoystick, HooksAreInstalledOnlyWhenAskedFor)
{
    tests::SetProperties("{}");
    EXPECT_TRUE(tevra::InstallWinMMHooks());
    EXPECT_EQ(tevra::RealJoyGetPosEx, nullptr);

    tests::SetProperties(R"({"Cloud":{"Input":{"WinMM":true}}})");
    ASSERT_TRUE(tevra::InstallWinMMHooks());
    for (auto slot : {reinterpret_cast<void*>(tevra::RealJoyGetPos), reinterpret_cast<void*>(tevra::RealJoyGetDevCapsW),
                      reinterpret_cast<void*>(tevra::RealJoySetThreshold)}) {
        EXPECT_NE(slot, nullptr);
    }

    // The system's own answer without a joystick passes through the hook untouched.
    JOYINFOEX info;
    std::memset(&info, 0xCC, sizeof(info));
    info.dwSize = sizeof(info);
    info.dwFlags = JOY_RETURNALL;
    MMRESULT system = joyGetPosEx(0, &info);
    EXPECT_NE(system, static_cast<MMRESULT>(JOYERR_NOERROR));
    EXPECT_EQ(info.dwPOV, 0xCCCCCCCCu);
    JOYCAPSW caps = {};
    EXPECT_NE(joyGetDevCapsW(0, &caps, sizeof(caps)), static_cast<MMRESULT>(JOYERR_NOERROR));

    // With a stand-in behind the hook, a call of the system function is answered from pad 0.
    tevra::RealJoyGetPosEx = &StandInJoyGetPosEx;
    standInResult = JOYERR_NOERROR;
    tevra::StoreGamepadState(0, {XINPUT_GAMEPAD_B, 0, 0, -32768, 0, 0, 0});
    ASSERT_EQ(joyGetPosEx(0, &info), static_cast<MMRESULT>(JOYERR_NOERROR));
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwButtons, 2u);
}

}  // namespace
