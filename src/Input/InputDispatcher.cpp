/*
 * Turns received records into what the game can observe: messages posted to GameWindow, packets in
 * PendingRawInput, and the state in VirtualInput and VirtualCursor. DispatchInputEvent works on a
 * copy, updates the cursor or key state before posting the matching message, and passes the copy
 * to the DirectInput broadcast last. QueueRawInputEvent takes ready-made packets after a size
 * check. Relative mouse motion and those packets meet in QueueRawInput.
 */
#include "Input/InputDispatcher.h"

#include "Input/GameWindow.h"
#include "Input/GamepadRemap.h"
#include "Input/RawInputQueue.h"
#include "Input/SaturatingCast.h"
#include "Input/VirtualInputState.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace tevra {
namespace {

std::atomic<DirectInputBroadcast> directInputBroadcast{nullptr};

constexpr uint16_t MiddleButton = 2;
constexpr WPARAM ButtonDownFlags[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

// StoreGamepadState copies the record as bytes, so the size and the field offsets must agree.
static_assert(sizeof(GamepadRecord) == sizeof(XINPUT_GAMEPAD));
static_assert(offsetof(XINPUT_GAMEPAD, sThumbLX) == offsetof(GamepadRecord, thumbLX));
static_assert(offsetof(XINPUT_GAMEPAD, sThumbRY) == offsetof(GamepadRecord, thumbRY));

// Messages before the game window exists are dropped: posted without a window they would pile up in the socket
// manager thread's own queue, which nothing reads.
void Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND window = GameWindow.load()) PostMessageW(window, message, wParam, lParam);
}

LPARAM PackLow16(int32_t x, int32_t y)
{
    // Puts y in the high word and x in the low one, each cut to 16 bits: (-1, 2) becomes
    // 0x0002FFFF. The masks keep the sign bits of a negative x out of y's half.
    return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

int32_t ToPixel(float coordinate)
{
    // Adding a half rounds to the nearest pixel: 10.6 becomes 11.1 and then 11. The sum is taken
    // in double because a float of 2^24 or more would lose the half.
    return SaturatingToInt32(static_cast<double>(coordinate) + 0.5);
}

void PostWheel(UINT message, float delta, LPARAM position)
{
    if (!(delta < 0.0f || delta > 0.0f)) return;  // a NaN counts as 0
    // The delta fills the high word and the key flags in the low word stay 0: 120 gives 0x00780000
    // and -120 gives 0xFF880000.
    Post(message, static_cast<WPARAM>(static_cast<uint32_t>(SaturatingToInt32(delta) & 0xFFFF)) << 16, position);
}

void PostWheelMessages(const InputEvent& record)
{
    // A wheel record carries no position, so the cursor's is used. Wheel messages expect screen
    // coordinates, unlike the button and move messages, which take client ones.
    POINT screen = VirtualCursor.Position();
    ClientToScreen(GameWindow.load(), &screen);
    LPARAM position = PackLow16(screen.x, screen.y);
    PostWheel(WM_MOUSEHWHEEL, record.wheel.horizontal, position);
    PostWheel(WM_MOUSEWHEEL, record.wheel.vertical, position);
}

void QueueRawInput(RAWINPUT& record)
{
    // Stored before the message is posted, since the game may read the packet as soon as WM_INPUT
    // arrives. The number travels as the message's raw-input handle, by which FakeGetRawInputData
    // finds the packet.
    uint32_t number = PendingRawInput.Append(record);
    Post(WM_INPUT, RIM_INPUT, static_cast<LPARAM>(number));
}

// Generic modifier keys follow their left and right keys.
struct ModifierPair {
    uint8_t left, right, generic;
};
constexpr ModifierPair ModifierPairs[] = {
    {VK_LSHIFT, VK_RSHIFT, VK_SHIFT},
    {VK_LCONTROL, VK_RCONTROL, VK_CONTROL},
    {VK_LMENU, VK_RMENU, VK_MENU},
};

// The last 16 of the 24 body bytes hold a HID report: its size times its count must fit them.
constexpr size_t HidDataOffset = 8;
constexpr size_t HidDataCapacity = sizeof(RawInputEvent::body) - HidDataOffset;

bool RawInputFits(const RawInputEvent& record)
{
    if (record.type > RIM_TYPEHID) return false;
    if (record.type != RIM_TYPEHID) return true;
    uint32_t sizeHid, countHid;
    std::memcpy(&sizeHid, record.body, sizeof(sizeHid));
    std::memcpy(&countHid, record.body + sizeof(sizeHid), sizeof(countHid));
    // Multiplied in 64 bits: in 32 bits, 0x10000 times 0x10000 would wrap to 0 and pass. Two
    // reports of 8 bytes make 16 and fit; three make 24 and do not.
    return static_cast<uint64_t>(sizeHid) * countHid <= HidDataCapacity;
}

}  // namespace

void SetDirectInputBroadcast(DirectInputBroadcast broadcast)
{
    directInputBroadcast = broadcast;
}

void PostMouseMessage(const InputEvent& record)
{
    // The clamp also keeps the index into ButtonDownFlags within its three entries.
    uint16_t button = record.mouse.button > MiddleButton ? MiddleButton : record.mouse.button;
    LPARAM position = PackLow16(ToPixel(record.mouse.x), ToPixel(record.mouse.y));
    switch (static_cast<InputEventKind>(record.kind)) {
    case InputEventKind::MouseButtonDown:
        // The messages of neighbouring buttons are three apart: button 1 gives 0x0201 + 3 =
        // 0x0204, which is WM_RBUTTONDOWN.
        Post(WM_LBUTTONDOWN + 3 * button, ButtonDownFlags[button], position);
        break;
    case InputEventKind::MouseButtonUp:
        Post(WM_LBUTTONUP + 3 * button, 0, position);
        break;
    default:
        // Games that track dragging by the move message alone expect the left button's flag on every move.
        Post(WM_MOUSEMOVE, MK_LBUTTON, position);
        break;
    }
}

void UpdateKeyState(uint32_t virtualKey, bool down)
{
    // The key number comes from the client, so one past the table is ignored here;
    // DispatchInputEvent still posts its message.
    if (virtualKey >= std::size(VirtualInput.keys)) return;
    VirtualInput.keys[virtualKey] = down ? 1 : 0;
    for (const ModifierPair& pair : ModifierPairs) {
        if (virtualKey == pair.left || virtualKey == pair.right) {
            // Recomputed from both sides, so releasing left Shift while right Shift is held leaves
            // VK_SHIFT down.
            VirtualInput.keys[pair.generic] = (VirtualInput.keys[pair.left] || VirtualInput.keys[pair.right]) ? 1 : 0;
        }
    }
}

void StoreGamepadState(uint32_t padIndex, const GamepadRecord& pad)
{
    XINPUT_GAMEPAD gamepad;
    std::memcpy(&gamepad, &pad, sizeof(gamepad));
    VirtualInput.pads.Store(padIndex, gamepad);
}

void QueueRawMouseMove(const InputEvent& record)
{
    RAWINPUT raw = {};
    raw.header.dwType = RIM_TYPEMOUSE;
    raw.header.dwSize = sizeof(RAWINPUT);
    raw.data.mouse.usFlags = MOUSE_MOVE_RELATIVE;
    raw.data.mouse.lLastX = SaturatingToInt32(record.motion.x);
    raw.data.mouse.lLastY = SaturatingToInt32(record.motion.y);
    QueueRawInput(raw);
}

void DispatchInputEvent(const InputEvent& record)
{
    InputEvent applied = record;
    switch (static_cast<InputEventKind>(record.kind)) {
    case InputEventKind::MouseButtonDown:
    case InputEventKind::MouseButtonUp:
    case InputEventKind::MouseMove:
        VirtualCursor.SetPosition(ToPixel(applied.mouse.x), ToPixel(applied.mouse.y));
        PostMouseMessage(applied);
        break;
    case InputEventKind::MouseWheel:
        PostWheelMessages(applied);
        break;
    case InputEventKind::KeyDown:
    case InputEventKind::KeyUp: {
        bool down = record.kind == static_cast<uint8_t>(InputEventKind::KeyDown);
        UpdateKeyState(applied.key.virtualKey, down);
        Post(down ? WM_KEYDOWN : WM_KEYUP, applied.key.virtualKey, 1);
        break;
    }
    case InputEventKind::Gamepad:
        // The unchanged record is the source and the copy the target, so whatever the remaps do
        // not write keeps its received value.
        RemapGamepadButtons(record.gamepad.pad, applied.gamepad.pad, RemapDPadToLeftStick, RemapButtonLayout);
        StoreGamepadState(applied.gamepad.padIndex, applied.gamepad.pad);
        break;
    case InputEventKind::RawMouseMove:
        QueueRawMouseMove(applied);
        break;
    default:
        break;
    }
    // Loaded once, so that the pointer tested is the one called even if SetDirectInputBroadcast
    // runs in between.
    if (DirectInputBroadcast broadcast = directInputBroadcast.load()) broadcast(applied);
}

void QueueRawInputEvent(const RawInputEvent& record)
{
    // A record that does not fit is dropped whole: no packet is stored and no WM_INPUT is posted.
    if (!RawInputFits(record)) return;
    RAWINPUT raw = {};
    raw.header.dwType = record.type;
    // A 32-bit client's 40 stays 40; nothing larger than the 64-bit record reaches the game.
    raw.header.dwSize = record.size < sizeof(RAWINPUT) ? record.size : sizeof(RAWINPUT);
    static_assert(sizeof(raw.data) == sizeof(record.body));
    // The whole body is copied whatever the type; the assertion above ensures that it exactly
    // fills the data part.
    std::memcpy(&raw.data, record.body, sizeof(record.body));
    QueueRawInput(raw);
}

}  // namespace tevra
