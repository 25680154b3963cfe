#include "Controls.h"

#include <xinput.h>

#include <algorithm>

namespace {

enum KeyBit : uint32_t { Left = 1, Right = 2, Forward = 4, Back = 8, Light = 16 };

uint32_t BitOf(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_LEFT:
    case 'A':
        return Left;
    case VK_RIGHT:
    case 'D':
        return Right;
    case VK_UP:
    case 'W':
        return Forward;
    case VK_DOWN:
    case 'S':
        return Back;
    case VK_SPACE:
        return Light;
    default:
        return 0;
    }
}

constexpr float Speed = 0.1f;      // floor units a frame at full tilt
constexpr float Reach = 5.5f;      // the crate stays on the floor
constexpr float StickRest = 8000;  // a resting stick is not quite centred

float Stick(SHORT value)
{
    if (value > -StickRest && value < StickRest) return 0;
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

void Controls::OnKey(WPARAM virtualKey, bool down)
{
    const uint32_t bit = BitOf(virtualKey);
    keys = down ? keys | bit : keys & ~bit;
}

bool Controls::Update(float& x, float& z, bool& lit)
{
    float dx = static_cast<float>((keys & Right) != 0) - static_cast<float>((keys & Left) != 0);
    float dz = static_cast<float>((keys & Forward) != 0) - static_cast<float>((keys & Back) != 0);
    bool light = (keys & Light) != 0;
    XINPUT_STATE pad = {};
    if (XInputGetState(0, &pad) == ERROR_SUCCESS) {
        dx += Stick(pad.Gamepad.sThumbLX);
        dz += Stick(pad.Gamepad.sThumbLY);
        light = light || (pad.Gamepad.wButtons & XINPUT_GAMEPAD_A) != 0;
    }
    x = std::clamp(x + Speed * std::clamp(dx, -1.0f, 1.0f), -Reach, Reach);
    z = std::clamp(z + Speed * std::clamp(dz, -1.0f, 1.0f), -Reach, Reach);
    const bool switchedOn = light && !lit;
    lit = light;
    return switchedOn;
}
