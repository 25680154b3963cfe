// The cursor, focus and window hooks inside a process of the test's own, with a real game window: what the game
// reads, what goes to the player, and which messages its window procedure never sees.

#include "Input/CursorRecordSink.h"
#include "Input/FocusHooks.h"
#include "Input/PointerHooks.h"
#include "Input/VirtualInputState.h"
#include "InputTestSupport.h"

#include <string>

namespace {

using tests::PostedMessage;
using tests::TestGameWindow;

std::vector<std::string> sent;

void SendPosition(int32_t x, int32_t y)
{
    sent.push_back("position " + std::to_string(x) + "," + std::to_string(y));
}

void SendVisibility(bool shown)
{
    sent.push_back(shown ? "shown" : "hidden");
}

class PointerHooks : public testing::Test {
protected:
    void SetUp() override
    {
        window = TestGameWindow::Get().Handle();
        tests::SetProperties("{}");
        tevra::SetCursorRecordSink({&SendPosition, &SendVisibility});
        tevra::FakePointerEvents();
        tevra::FakeWindowAlwaysActive();
        sent.clear();
    }

    HWND window = nullptr;
};

TEST_F(PointerHooks, TheCursorIsTheEmulatedOneInClientCoordinates)
{
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    POINT real = {};
    ASSERT_TRUE(tevra::RealGetCursorPos(&real));

    EXPECT_TRUE(SetCursorPos(origin.x + 10, origin.y + 30));
    EXPECT_EQ(sent, std::vector<std::string>{"position 10,30"});
    POINT now = {};
    EXPECT_TRUE(GetCursorPos(&now));
    EXPECT_EQ(now.x, origin.x + 10);
    EXPECT_EQ(now.y, origin.y + 30);
    POINT stillReal = {};
    tevra::RealGetCursorPos(&stillReal);
    EXPECT_EQ(stillReal.x, real.x) << "the real cursor does not move";
    EXPECT_EQ(stillReal.y, real.y);

    CURSORINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, static_cast<DWORD>(CURSOR_SHOWING));
    EXPECT_EQ(info.ptScreenPos.x, origin.x + 10);

    // A failure of the system function passes unchanged.
    EXPECT_FALSE(GetCursorInfo(nullptr));
}

TEST_F(PointerHooks, ShowCursorCountsAndReportsOnlyTheCrossings)
{
    struct Step {
        BOOL show;
        int counter;
        std::vector<std::string> sent;
    } steps[] = {
        {FALSE, -1, {"hidden"}}, {FALSE, -2, {}}, {TRUE, -1, {}}, {TRUE, 0, {"shown"}}, {TRUE, 1, {}}, {FALSE, 0, {}},
    };
    for (const Step& step : steps) {
        sent.clear();
        EXPECT_EQ(ShowCursor(step.show), step.counter);
        EXPECT_EQ(sent, step.sent) << step.counter;
    }
    ShowCursor(FALSE);
    CURSORINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, 0u);
    ShowCursor(TRUE);
}

TEST_F(PointerHooks, HooksKeepTheCallersLastError)
{
    POINT point;
    struct Call {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"GetCursorPos", [&] { GetCursorPos(&point); }},
        {"SetCursorPos", [&] { SetCursorPos(5, 5); }},
        {"ShowCursor", [&] { ShowCursor(TRUE), ShowCursor(FALSE); }},
        {"GetForegroundWindow", [&] { GetForegroundWindow(); }},
        {"SetForegroundWindow", [&] { SetForegroundWindow(window); }},
    };
    for (const Call& c : calls) {
        SetLastError(12345);
        c.call();
        EXPECT_EQ(GetLastError(), 12345u) << c.name;
    }
}

TEST_F(PointerHooks, TheGameWindowIsAlwaysInFront)
{
    HWND before = tevra::RealGetForegroundWindow();
    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(tevra::RealGetForegroundWindow(), before) << "the real foreground window stays";
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST(PointerHooksOff, WithPointerOffTheSystemAnswersAndNothingIsSent)
{
    tests::SetProperties(R"({"Cloud":{"Input":{"Pointer":false}}})");
    sent.clear();
    tevra::SetCursorRecordSink({&SendPosition, &SendVisibility});
    tevra::FakePointerEvents();
    EXPECT_EQ(tevra::RealGetCursorPos, nullptr);
    EXPECT_TRUE(SetCursorPos(40, 50));
    ShowCursor(FALSE);
    ShowCursor(TRUE);
    POINT point = {};
    EXPECT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(tevra::VirtualCursor.Position().x, 0);
    EXPECT_TRUE(sent.empty());
}

// The game window procedure, on a window subclassed as the swap chain does it.
TEST(GameWindowProc, DeactivationNeverReachesTheGameAndOneActivationIsPosted)
{
    TestGameWindow& game = TestGameWindow::Get();
    HWND window = game.Handle();
    EXPECT_FALSE(tevra::SubclassGameWindow(window)) << "one game window for the process";
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    struct Case {
        UINT message;
        bool reaches;
        WPARAM wParam;
    } cases[] = {
        {WM_ACTIVATEAPP, false, 0},
        {WM_ACTIVATEAPP, true, 1},
        {WM_ACTIVATE, false, WA_INACTIVE},
        {WM_ACTIVATE, true, WA_ACTIVE},
        {WM_NCACTIVATE, false, FALSE},
        {WM_NCACTIVATE, true, TRUE},
        {WM_USER, true, 0},
    };
    for (const Case& c : cases) {
        game.TakeReceived();
        SendMessageW(window, c.message, c.wParam, 0);
        std::vector<PostedMessage> received = game.TakeReceived();
        bool reached = !received.empty() && received.front().message == c.message;
        EXPECT_EQ(reached, c.reaches) << std::hex << c.message << " " << c.wParam;
    }

    // Some hundred messages later exactly one WM_NCACTIVATE(TRUE) has been posted.
    for (int i = 0; i < 300; ++i) SendMessageW(window, WM_USER + 1, 0, 0);
    std::vector<PostedMessage> posted = game.TakePosted();
    EXPECT_EQ(posted, (std::vector<PostedMessage>{{WM_NCACTIVATE, TRUE, 0}}));
    for (int i = 0; i < 300; ++i) SendMessageW(window, WM_USER + 1, 0, 0);
    EXPECT_TRUE(game.TakePosted().empty());
}

}  // namespace
