#include "Input/DirectInput/GamepadAxisState.h"

#include "Input/JoystickMapping.h"
#include "Input/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tevra {
namespace {

constexpr float ThumbUnit = 1.0f / 32767.0f;
constexpr float TriggerUnit = 1.0f / 255.0f;
constexpr LONG DefaultDeadZone = 1000;
constexpr BYTE Pressed = 0x80;

constexpr LONG DIJOYSTATE::* AxisFields[GamepadAxisState::AxisCount] = {
    &DIJOYSTATE::lX, &DIJOYSTATE::lY, &DIJOYSTATE::lZ, &DIJOYSTATE::lRx, &DIJOYSTATE::lRy, &DIJOYSTATE::lRz,
};

float Thumb(int16_t value)
{
    return std::max(static_cast<float>(value) * ThumbUnit, -1.0f);
}

float Trigger(uint8_t value)
{
    return static_cast<float>(value) * TriggerUnit;
}

}  // namespace

GamepadAxisState::GamepadAxisState()
{
    for (AxisSetting& setting : settings) {
        setting = {0, 65535, 0.0f, 32767.5f, 32767.5f, 0};
    }
    for (uint32_t axis = 0; axis < AxisCount; ++axis) SetDeadZone(axis, DefaultDeadZone);
    for (uint32_t slider = AxisCount; slider < AxisCount + SliderCount; ++slider) {
        settings[slider].deadZone = settings[0].deadZone;
        settings[slider].deadZoneSetting = DefaultDeadZone;
    }
    Reset();
}

void GamepadAxisState::Reset()
{
    for (uint32_t axis = 0; axis < AxisCount + SliderCount; ++axis)
        Value(axis) = SaturatingToInt32(settings[axis].offset);
    std::fill(std::begin(state.rgdwPOV), std::end(state.rgdwPOV), PovCentered);
    std::fill(std::begin(state.rgbButtons), std::end(state.rgbButtons), 0);
}

LONG& GamepadAxisState::Value(uint32_t axis)
{
    return axis < AxisCount ? state.*AxisFields[axis] : state.rglSlider[axis - AxisCount];
}

LONG GamepadAxisState::Axis(uint32_t axis) const
{
    return state.*AxisFields[axis];
}

void GamepadAxisState::ConvertGamepadToJoystickState(const GamepadRecord& pad)
{
    // The sliders have no source: they read their centre.
    float normalised[AxisCount + SliderCount] = {
        Thumb(pad.thumbLX),
        -Thumb(pad.thumbLY),
        Thumb(pad.thumbRX),
        Trigger(pad.leftTrigger),
        Trigger(pad.rightTrigger),
        -Thumb(pad.thumbRY),
        0.0f,
        0.0f,
    };
    for (uint32_t axis = 0; axis < AxisCount + SliderCount; ++axis) {
        const AxisSetting& setting = settings[axis];
        float v = std::fabs(normalised[axis]) < setting.deadZone ? 0.0f : normalised[axis];
        Value(axis) = SaturatingToInt32(v * setting.scale + setting.offset);
    }
    uint32_t pov = joystick::Pov(pad.buttons);
    state.rgdwPOV[0] = pov == joystick::PovCentered ? PovCentered : pov;
    // Only one hat exists; the other three stay centred rather than reading as held north.
    std::fill(std::begin(state.rgdwPOV) + 1, std::end(state.rgdwPOV), PovCentered);
    std::fill(std::begin(state.rgbButtons), std::end(state.rgbButtons), 0);
    for (size_t i = 0; i < std::size(joystick::ButtonSources); ++i) {
        if (pad.buttons & joystick::ButtonSources[i]) state.rgbButtons[i] = Pressed;
    }
}

void GamepadAxisState::SetRange(uint32_t axis, LONG min, LONG max)
{
    AxisSetting& setting = settings[axis];
    setting.min = min;
    setting.max = max;
    // In 64 bits: the difference of two 32-bit ends can exceed their range. A reversed range mirrors the axis.
    setting.scale = static_cast<float>(static_cast<int64_t>(max) - min) * 0.5f;
    setting.offset = static_cast<float>(min) + setting.scale;
    Value(axis) = SaturatingToInt32(setting.offset);
}

void GamepadAxisState::SetDeadZone(uint32_t axis, LONG deadZone)
{
    settings[axis].deadZone = static_cast<float>(deadZone * 0.0001);
    settings[axis].deadZoneSetting = deadZone;
}

}  // namespace tevra
