#pragma once
// How pad 0 reads as a multimedia joystick: axes on 0..65535 with up toward 0, ten buttons and a point-of-view hat
// in hundredths of a degree. No Windows headers.

#include "Input/InputEvent.h"

#include <bit>
#include <cstdint>

namespace tevra::joystick {

constexpr uint32_t PovCentered = 65535;

// Indexed by the D-pad bits of wButtons: bit 0 up, 1 down, 2 left, 3 right. Opposite directions: up and left win.
constexpr uint32_t PovTable[16] = {
    PovCentered, 0, 18000, 0, 27000, 31500, 22500, 31500, 9000, 4500, 13500, 4500, 27000, 31500, 22500, 31500,
};

// The XINPUT_GAMEPAD bit of each joystick button, button 1 first.
constexpr uint16_t ButtonSources[10] = {
    0x1000,  // A
    0x2000,  // B
    0x4000,  // X
    0x8000,  // Y
    0x0100,  // left shoulder
    0x0200,  // right shoulder
    0x0020,  // back
    0x0010,  // start
    0x0040,  // left thumb
    0x0080,  // right thumb
};

constexpr uint32_t ButtonWord(uint16_t buttons)
{
    uint32_t word = 0;
    for (int i = 0; i < 10; ++i) {
        if (buttons & ButtonSources[i]) word |= 1u << i;
    }
    return word;
}

// D-pad bits count too.
constexpr uint32_t ButtonCount(uint16_t buttons)
{
    return static_cast<uint32_t>(std::popcount(buttons));
}

constexpr uint32_t Pov(uint16_t buttons)
{
    return PovTable[buttons & 0xF];
}

constexpr uint32_t AxisRight(int16_t value)
{
    return static_cast<uint32_t>(value + 32768);
}

// Up on the stick is toward 0; full down would be 65536, one past the range.
constexpr uint32_t AxisDown(int16_t value)
{
    int32_t axis = 32768 - value;
    return axis > 65535 ? 65535u : static_cast<uint32_t>(axis);
}

constexpr uint32_t TriggerAxis(uint8_t left, uint8_t right)
{
    return static_cast<uint32_t>((left - right) * 128 + 32768);
}

static_assert(ButtonWord(0x1000 | 0x0080) == 0x201 && ButtonCount(0x1000 | 0x0080 | 0x0001 | 0x0008) == 4);
static_assert(Pov(0x0001 | 0x0008) == 4500 && Pov(0) == PovCentered);
static_assert(AxisRight(-32768) == 0 && AxisDown(32767) == 1 && AxisDown(-32768) == 65535);
static_assert(TriggerAxis(255, 0) == 65408 && TriggerAxis(255, 255) == 32768);

}  // namespace tevra::joystick
