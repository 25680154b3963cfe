// The player's records reaching a real window of the test's own as posted messages, raw input and virtual state.

#include "Input/GamepadRemap.h"
#include "Input/InputDispatcher.h"
#include "Input/PointerHooks.h"
#include "Input/RawInputQueue.h"
#include "Input/VirtualInputState.h"
#include "Input/XInput/XInputEmulation.h"
#include "InputTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using tests::MouseRecord;
using tests::PostedMessage;
using tests::TestGameWindow;
using tevra::InputEvent;
using tevra::InputEventKind;

class InputDispatch : public testing::Test {
protected:
    void SetUp() override { window = TestGameWindow::Get().Handle(); }

    std::vector<PostedMessage> Dispatch(const std::vector<InputEvent>& records)
    {
        tests::OnOtherThread([&] {
            for (const InputEvent& record : records) tevra::DispatchInputEvent(record);
        });
        return TestGameWindow::Get().TakePosted();
    }

    HWND window = nullptr;
};

TEST_F(InputDispatch, MouseRecordsPostTheirMessagesAndMoveTheCursor)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        InputEvent record;
        PostedMessage expected;
        POINT cursor;
    } cases[] = {
        {"move",
         MouseRecord(InputEventKind::MouseMove, 0, 99.5f, 10.2f),
         {WM_MOUSEMOVE, MK_LBUTTON, 0x000A0064},
         {100, 10}},
        {"button 7 is the middle one",
         MouseRecord(InputEventKind::MouseButtonDown, 7, 1, 2),
         {WM_MBUTTONDOWN, MK_MBUTTON, 0x00020001},
         {1, 2}},
        {"left down",
         MouseRecord(InputEventKind::MouseButtonDown, 0, 3, 4),
         {WM_LBUTTONDOWN, MK_LBUTTON, 0x00040003},
         {3, 4}},
        {"right up", MouseRecord(InputEventKind::MouseButtonUp, 1, 5, 6), {WM_RBUTTONUP, 0, 0x00060005}, {5, 6}},
        {"negative",
         MouseRecord(InputEventKind::MouseMove, 0, -3.7f, -0.4f),
         {WM_MOUSEMOVE, MK_LBUTTON, 0x0000FFFD},
         {-3, 0}},
        {"NaN and huge saturate",
         MouseRecord(InputEventKind::MouseMove, 0, NaN, 1e30f),
         {WM_MOUSEMOVE, MK_LBUTTON, 0xFFFF0000},
         {0, std::numeric_limits<int32_t>::max()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dispatch({c.record}), std::vector<PostedMessage>{c.expected});
        POINT cursor = tevra::VirtualCursor.Position();
        EXPECT_EQ(cursor.x, c.cursor.x);
        EXPECT_EQ(cursor.y, c.cursor.y);
    }
}

TEST_F(InputDispatch, WheelPostsHorizontalThenVerticalAtTheCursorOnScreen)
{
    Dispatch({MouseRecord(InputEventKind::MouseMove, 0, 10, 20)});
    POINT screen = {10, 20};
    ClientToScreen(window, &screen);
    LPARAM at = static_cast<LPARAM>((static_cast<uint32_t>(screen.y & 0xFFFF) << 16) | (screen.x & 0xFFFF));

    std::vector<PostedMessage> both = Dispatch({tests::WheelRecord(30.9f, -120.0f)});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], (PostedMessage{WM_MOUSEHWHEEL, 30u << 16, at}));
    EXPECT_EQ(both[1], (PostedMessage{WM_MOUSEWHEEL, 0xFF880000u, at}));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(both[1].wParam), -120);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(both[1].wParam), 0);

    // A NaN counts as no motion, and a delta beyond 16 bits keeps its low bits.
    EXPECT_EQ(Dispatch({tests::WheelRecord(std::numeric_limits<float>::quiet_NaN(), 0.0f)}),
              std::vector<PostedMessage>{});
    EXPECT_EQ(Dispatch({tests::WheelRecord(0.0f, 65536.0f + 120.0f)}),
              (std::vector<PostedMessage>{{WM_MOUSEWHEEL, 120u << 16, at}}));
}

TEST_F(InputDispatch, KeysSetTheirFlagsAndGenericModifiersFollowBothSides)
{
    using tests::KeyRecord;
    auto flag = [](uint32_t key) { return tevra::VirtualInput.keys[key].load(); };

    EXPECT_EQ(Dispatch({KeyRecord(true, 'A')}), (std::vector<PostedMessage>{{WM_KEYDOWN, 'A', 1}}));
    EXPECT_EQ(flag('A'), 1);
    EXPECT_EQ(Dispatch({KeyRecord(false, 'A')}), (std::vector<PostedMessage>{{WM_KEYUP, 'A', 1}}));
    EXPECT_EQ(flag('A'), 0);

    struct Step {
        InputEvent record;
        uint8_t shift;
    } steps[] = {
        {KeyRecord(true, VK_LSHIFT), 1},  {KeyRecord(true, VK_RSHIFT), 1}, {KeyRecord(false, VK_LSHIFT), 1},
        {KeyRecord(false, VK_RSHIFT), 0}, {KeyRecord(true, VK_SHIFT), 1},  {KeyRecord(false, VK_SHIFT), 0},
    };
    for (const Step& step : steps) {
        Dispatch({step.record});
        EXPECT_EQ(flag(VK_SHIFT), step.shift) << step.record.key.virtualKey;
    }
    Dispatch({KeyRecord(true, VK_RCONTROL), KeyRecord(true, VK_LMENU)});
    EXPECT_EQ(flag(VK_CONTROL), 1);
    EXPECT_EQ(flag(VK_MENU), 1);
    EXPECT_EQ(flag(VK_SHIFT), 0);

    // A code past the 256 flags changes none, but its message is posted.
    EXPECT_EQ(Dispatch({KeyRecord(true, 300)}), (std::vector<PostedMessage>{{WM_KEYDOWN, 300, 1}}));
    for (uint32_t key = 0; key < 256; ++key) {
        bool held = key == VK_RCONTROL || key == VK_LMENU || key == VK_CONTROL || key == VK_MENU;
        EXPECT_EQ(flag(key), held ? 1 : 0) << key;
    }
}

TEST_F(InputDispatch, GamepadRecordsStoreOnePadEachWithTheRemapsApplied)
{
    tevra::SetHonorRealGamepad(false);
    auto state = [](DWORD pad) {
        XINPUT_STATE out = {};
        EXPECT_EQ(tevra::EmulatedXInputGetState(pad, &out), static_cast<DWORD>(ERROR_SUCCESS));
        return out;
    };
    // A pad that never sent anything reads as all zeros, and is connected all the same.
    XINPUT_STATE silent = state(3), zero = {};
    EXPECT_EQ(std::memcmp(&silent, &zero, sizeof(silent)), 0);

    tevra::GamepadRecord held = {XINPUT_GAMEPAD_A, 10, 20, 1, -2, 3, -4};
    Dispatch({tests::GamepadRecord(2, held)});
    XINPUT_STATE pad2 = state(2);
    EXPECT_GT(pad2.dwPacketNumber, 0u);
    EXPECT_EQ(std::memcmp(&pad2.Gamepad, &held, sizeof(held)), 0);

    // Index 4 is past the four pads: nothing changes, not even the packet counter, which numbers all four.
    Dispatch({tests::GamepadRecord(4, {XINPUT_GAMEPAD_B, 1, 1, 1, 1, 1, 1})});
    Dispatch({tests::GamepadRecord(0, {})});
    EXPECT_EQ(state(0).dwPacketNumber, pad2.dwPacketNumber + 1);
    EXPECT_EQ(state(2).dwPacketNumber, pad2.dwPacketNumber);
    EXPECT_EQ(state(3).dwPacketNumber, 0u);

    struct Case {
        const char* name;
        bool dpad, layout;
        tevra::GamepadRecord sent, stored;
    } cases[] = {
        {"left and up",
         true,
         false,
         {XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 0, 5, 6},
         {XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_UP, 0, 0, -32767, 32767, 5, 6}},
        {"right and down",
         true,
         false,
         {XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_DPAD_DOWN, 0, 0, 9, 9, 0, 0},
         {XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_DPAD_DOWN, 0, 0, 32767, -32767, 0, 0}},
        {"no D-pad keeps the stick", true, false, {0, 0, 0, 100, -100, 0, 0}, {0, 0, 0, 100, -100, 0, 0}},
        {"A reads as B", false, true, {XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0}, {XINPUT_GAMEPAD_B, 0, 0, 0, 0, 0, 0}},
        {"START adds Y",
         false,
         true,
         {XINPUT_GAMEPAD_START, 0, 0, 0, 0, 0, 0},
         {XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_Y, 0, 0, 0, 0, 0, 0}},
        {"left thumb alone is lost", false, true, {XINPUT_GAMEPAD_LEFT_THUMB, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {"X and right shoulder",
         false,
         true,
         {XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, 0, 0, 0, 0},
         {XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_BACK, 0, 0, 0, 0, 0, 0}},
        {"both",
         true,
         true,
         {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 0, 0, 0},
         {XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 32767, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tevra::RemapDPadToLeftStick = c.dpad;
        tevra::RemapButtonLayout = c.layout;
        Dispatch({tests::GamepadRecord(1, c.sent)});
        XINPUT_GAMEPAD stored = state(1).Gamepad;
        EXPECT_EQ(stored.wButtons, c.stored.buttons);
        EXPECT_EQ(stored.sThumbLX, c.stored.thumbLX);
        EXPECT_EQ(stored.sThumbLY, c.stored.thumbLY);
        EXPECT_EQ(std::memcmp(&stored, &c.stored, sizeof(stored)), 0);
    }
    tevra::RemapDPadToLeftStick = false;
    tevra::RemapButtonLayout = false;
}

// Every record, of every kind, is offered to the DirectInput emulation as it was applied.
std::vector<InputEvent> offered;
void RecordOffered(const InputEvent& applied)
{
    offered.push_back(applied);
}

TEST_F(InputDispatch, EveryRecordIsOfferedToDirectInputAsApplied)
{
    tevra::SetDirectInputBroadcast(&RecordOffered);
    tevra::RemapButtonLayout = true;
    InputEvent unknown = {};
    unknown.kind = 6;
    InputEvent beyond = {};
    beyond.kind = 9;
    Dispatch({tests::GamepadRecord(0, {XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0}), unknown, beyond,
              tests::GamepadRecord(7, {XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0})});
    tevra::RemapButtonLayout = false;
    tevra::SetDirectInputBroadcast(nullptr);
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0].gamepad.pad.buttons, XINPUT_GAMEPAD_B);
    EXPECT_EQ(offered[1].kind, 6);
    EXPECT_EQ(offered[2].kind, 9);
    EXPECT_EQ(offered[3].gamepad.pad.buttons, XINPUT_GAMEPAD_B);
}

// Readers never see half of one pad record and half of the next.
TEST_F(InputDispatch, PadRecordsAreReplacedWhole)
{
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int16_t i = 0; i < 20000; ++i) {
            int16_t v = static_cast<int16_t>(i & 1 ? -i : i);
            tevra::StoreGamepadState(3, {static_cast<uint16_t>(v), 0, 0, v, v, v, v});
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        XINPUT_STATE state = {};
        tevra::EmulatedXInputGetState(3, &state);
        const XINPUT_GAMEPAD& pad = state.Gamepad;
        if (pad.sThumbLX != pad.sThumbLY || pad.sThumbLX != pad.sThumbRX || pad.sThumbLX != pad.sThumbRY ||
            pad.wButtons != static_cast<uint16_t>(pad.sThumbLX))
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
