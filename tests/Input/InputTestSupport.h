#pragma once
// What the input tests share: records as the client builds them, a real window of the test's own made the game
// window once for the process, and the posted messages that reach it.

#include "Common/Utility/JsonParse.h"
#include "Input/GameWindow.h"
#include "Input/InputEvent.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tests {

inline tevra::InputEvent MouseRecord(tevra::InputEventKind kind, uint16_t button, float x, float y)
{
    tevra::InputEvent record = {};
    record.kind = static_cast<uint8_t>(kind);
    record.mouse.button = button;
    record.mouse.x = x;
    record.mouse.y = y;
    return record;
}

inline tevra::InputEvent WheelRecord(float horizontal, float vertical)
{
    tevra::InputEvent record = {};
    record.kind = static_cast<uint8_t>(tevra::InputEventKind::MouseWheel);
    record.wheel.horizontal = horizontal;
    record.wheel.vertical = vertical;
    return record;
}

inline tevra::InputEvent KeyRecord(bool down, uint32_t virtualKey)
{
    tevra::InputEvent record = {};
    record.kind = static_cast<uint8_t>(down ? tevra::InputEventKind::KeyDown : tevra::InputEventKind::KeyUp);
    record.key.virtualKey = virtualKey;
    return record;
}

inline tevra::InputEvent GamepadRecord(uint32_t pad, const tevra::GamepadRecord& state)
{
    tevra::InputEvent record = {};
    record.kind = static_cast<uint8_t>(tevra::InputEventKind::Gamepad);
    record.gamepad.padIndex = pad;
    record.gamepad.pad = state;
    return record;
}

inline tevra::InputEvent MotionRecord(float x, float y)
{
    tevra::InputEvent record = {};
    record.kind = static_cast<uint8_t>(tevra::InputEventKind::RawMouseMove);
    record.motion.x = x;
    record.motion.y = y;
    return record;
}

// Replaces the property tree with the document text.
inline void SetProperties(const char* text)
{
    std::unique_ptr<tevra::json::Value> root;
    ASSERT_TRUE(tevra::json::Parse(text, root, 0)) << text;
    tevra::ReplacePropertyRoot(std::move(root));
}

// Runs work on a thread of its own, as the socket manager thread runs the dispatcher.
inline void OnOtherThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const PostedMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PostedMessage& m)
{
    return out << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}" << std::dec;
}

// A top-level window of this process, made the game window on first use; its own window procedure records what
// reaches it through the game window procedure.
class TestGameWindow {
public:
    static TestGameWindow& Get()
    {
        static TestGameWindow window;
        return window;
    }

    HWND Handle() const { return handle; }

    // The messages posted to the window since the last call, in order; only those that the input emulation posts.
    std::vector<PostedMessage> TakePosted()
    {
        std::vector<PostedMessage> posted;
        MSG msg;
        while (PeekMessageW(&msg, handle, 0, 0, PM_REMOVE)) {
            bool ours = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) || msg.message == WM_KEYDOWN ||
                        msg.message == WM_KEYUP || msg.message == WM_INPUT || msg.message == WM_NCACTIVATE;
            if (ours) posted.push_back({msg.message, msg.wParam, msg.lParam});
        }
        return posted;
    }

    // What the game's own procedure received since the last call.
    std::vector<PostedMessage> TakeReceived() { return std::exchange(received, {}); }

private:
    HWND handle = nullptr;
    static inline std::vector<PostedMessage> received;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        received.push_back({message, wParam, lParam});
        return DefWindowProcW(window, message, wParam, lParam);
    }

    TestGameWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"InputTestGameWindow";
        RegisterClassW(&windowClass);
        handle = CreateWindowExW(0, windowClass.lpszClassName, L"Input test", WS_OVERLAPPEDWINDOW, 100, 200, 320, 240,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
        EXPECT_TRUE(handle);
        EXPECT_TRUE(tevra::SubclassGameWindow(handle));
        TakePosted();
        TakeReceived();
    }
};

}  // namespace tests
