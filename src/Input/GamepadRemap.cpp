/*
 * Applies two independent remaps to a copy of a gamepad record. The D-pad option writes only the
 * left stick's axes and the layout option only the button word, and both test the received
 * buttons, so neither sees the other's result.
 */
#include "Input/GamepadRemap.h"

#include <cstdint>

namespace tevra {

std::atomic<bool> RemapDPadToLeftStick{false};
std::atomic<bool> RemapButtonLayout{false};

namespace {

// The XINPUT_GAMEPAD button bits.
constexpr uint16_t DPadUp = 0x0001, DPadDown = 0x0002, DPadLeft = 0x0004, DPadRight = 0x0008;
constexpr uint16_t Start = 0x0010, Back = 0x0020, LeftThumb = 0x0040;
constexpr uint16_t LeftShoulder = 0x0100, RightShoulder = 0x0200;
constexpr uint16_t ButtonA = 0x1000, ButtonB = 0x2000, ButtonX = 0x4000, ButtonY = 0x8000;

// Each bit of the applied buttons that the layout replaces, and the received bit it takes.
struct LayoutMove {
    uint16_t target;
    uint16_t source;
};
constexpr LayoutMove LayoutMoves[] = {
    {ButtonA, ButtonB},
    {ButtonB, ButtonA},
    {LeftShoulder, ButtonX},
    {ButtonX, ButtonY},
    {RightShoulder, LeftShoulder},
    {Back, RightShoulder},
    {LeftThumb, Back},
    {ButtonY, Start},
};

// Negated it gives -32767, which int16_t holds, so both directions have the same size.
constexpr int16_t StickExtreme = 32767;

}  // namespace

void RemapGamepadButtons(const GamepadRecord& received, GamepadRecord& applied, bool dpadToLeftStick, bool buttonLayout)
{
    const uint16_t b = received.buttons;
    if (dpadToLeftStick) {
        // Left wins over right, and below down wins over up. An axis without a pressed direction
        // keeps its value.
        if (b & DPadLeft) {
            applied.thumbLX = -StickExtreme;
        } else if (b & DPadRight) {
            applied.thumbLX = StickExtreme;
        }
        if (b & DPadDown) {
            applied.thumbLY = -StickExtreme;
        } else if (b & DPadUp) {
            applied.thumbLY = StickExtreme;
        }
    }
    if (buttonLayout) {
        uint16_t buttons = applied.buttons;
        for (const LayoutMove& move : LayoutMoves) {
            // Testing b, not the word being built, makes the A and B swap work: a received 0x1000
            // clears A in the first move and sets B in the second, giving 0x2000.
            buttons = static_cast<uint16_t>((b & move.source) ? (buttons | move.target) : (buttons & ~move.target));
        }
        applied.buttons = buttons;
    }
}

}  // namespace tevra
