#pragma once
// The player's input as it arrives on the game port: fixed-size little-endian records that the client sends, written
// down once here for the game port, the dispatcher and the tests. No Windows headers, so the layouts can be checked
// and fuzzed natively.

#include <cstddef>
#include <cstdint>

namespace tevra {

enum class InputEventKind : uint8_t {
    MouseButtonDown = 0,
    MouseButtonUp = 1,
    MouseMove = 2,
    MouseWheel = 3,
    KeyDown = 4,
    KeyUp = 5,
    // 6 changes nothing; it is still offered to the DirectInput emulation, like any kind above 8.
    Gamepad = 7,
    RawMouseMove = 8,
};

// The same layout as XINPUT_GAMEPAD.
struct GamepadRecord {
    uint16_t buttons;
    uint8_t leftTrigger;
    uint8_t rightTrigger;
    int16_t thumbLX;
    int16_t thumbLY;
    int16_t thumbRX;
    int16_t thumbRY;
};
static_assert(sizeof(GamepadRecord) == 12);

// 20 bytes: the kind, three unused bytes, then 16 bytes whose meaning depends on the kind.
struct InputEvent {
    uint8_t kind;
    uint8_t unused[3];
    union {
        struct {
            uint16_t unused;
            uint16_t button;  // 0 left, 1 right, 2 middle; larger values count as middle
            float x;          // client pixels
            float y;
            uint32_t unused2;
        } mouse;  // kinds 0, 1 and 2
        struct {
            uint32_t unused;
            float horizontal;
            float vertical;
            uint32_t unused2;
        } wheel;
        struct {
            uint32_t virtualKey;
            uint8_t unused[12];
        } key;  // kinds 4 and 5
        struct {
            uint32_t padIndex;  // 0 to 3
            GamepadRecord pad;
        } gamepad;
        struct {
            uint32_t unused;
            float x;  // mouse units
            float y;
            uint32_t unused2;
        } motion;  // kind 8
    };
};
static_assert(sizeof(InputEvent) == 20);
static_assert(offsetof(InputEvent, mouse.button) == 6 && offsetof(InputEvent, mouse.x) == 8);
static_assert(offsetof(InputEvent, wheel.horizontal) == 8 && offsetof(InputEvent, wheel.vertical) == 12);
static_assert(offsetof(InputEvent, key.virtualKey) == 4 && offsetof(InputEvent, gamepad.pad) == 8);
static_assert(offsetof(InputEvent, motion.x) == 8 && offsetof(InputEvent, motion.y) == 12);

// 40 bytes: a raw-input packet in the layout of a 32-bit process's RAWINPUT.
struct RawInputEvent {
    uint32_t type;     // RIM_TYPEMOUSE 0, RIM_TYPEKEYBOARD 1, RIM_TYPEHID 2
    uint32_t size;     // the sender's dwSize
    uint32_t device;   // ignored
    uint32_t wParam;   // ignored
    uint8_t body[24];  // a RAWMOUSE, a RAWKEYBOARD in its first 16 bytes, or a RAWHID header and 16 data bytes
};
static_assert(sizeof(RawInputEvent) == 40);

}  // namespace tevra
