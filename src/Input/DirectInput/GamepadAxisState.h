#pragma once
// The DirectInput gamepad's joystick state and the settings of its eight axes (six axes, two sliders). Each gamepad
// record replaces the whole state; the range and dead zone of an axis act on the next record, and a new range
// re-centres the axis at once. The formulas are exact 32-bit float arithmetic, as games calibrate against them.

#include "Input/InputEvent.h"

#include <windows.h>

#include <dinput.h>

#include <cstdint>

namespace tevra {

class GamepadAxisState {
public:
    static constexpr uint32_t AxisCount = 6;  // lX, lY, lZ, lRx, lRy, lRz; the two sliders follow
    static constexpr uint32_t SliderCount = 2;
    static constexpr DWORD PovCentered = 0xFFFFFFFF;

    // Centred axes and hats, no buttons, default ranges (0 to 65535) and dead zones (1000, a tenth).
    GamepadAxisState();

    // Replaces the whole state from one pad: axes through their dead zone and range, the D-pad as the hat, the ten
    // buttons in XInput's order.
    void ConvertGamepadToJoystickState(const GamepadRecord& pad);

    const DIJOYSTATE& State() const { return state; }
    LONG Axis(uint32_t axis) const;  // axis below AxisCount

    // The range of one of the six axes, which is centred at once.
    void SetRange(uint32_t axis, LONG min, LONG max);
    LONG RangeMin(uint32_t axis) const { return settings[axis].min; }
    LONG RangeMax(uint32_t axis) const { return settings[axis].max; }

    // The dead zone in ten-thousandths of full deflection, read back as it was set.
    void SetDeadZone(uint32_t axis, LONG deadZone);
    LONG DeadZone(uint32_t axis) const { return settings[axis].deadZoneSetting; }

private:
    struct AxisSetting {
        LONG min;
        LONG max;
        float deadZone;  // a fraction of full deflection
        float scale;     // (max - min) / 2
        float offset;    // min + scale: what a centred axis reads
        LONG deadZoneSetting;
    };

    void Reset();
    LONG& Value(uint32_t axis);

    DIJOYSTATE state = {};
    AxisSetting settings[AxisCount + SliderCount];
};

}  // namespace tevra
