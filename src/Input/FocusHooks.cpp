/*
 * Makes the game read its own top-level window as the foreground one, by hooking two user32
 * functions. Both replacements load GameWindow on each call and use the real function while it is
 * null, so the hooks can go in before the window exists.
 */
#include "Input/FocusHooks.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Input/ExportHook.h"
#include "Input/GameWindow.h"
#include "Utility/Hooks/LastErrorKeeper.h"

namespace tevra {

decltype(&GetForegroundWindow) RealGetForegroundWindow = nullptr;
decltype(&SetForegroundWindow) RealSetForegroundWindow = nullptr;

namespace {

template <typename Function>
void HookFocusFunction(HMODULE user32, const char* name, Function** slot, Function* replacement)
{
    if (HookExport(user32, name, slot, replacement) == ExportHookResult::Hooked) return;
    DebugPrint("ERROR - FakeWindowAlwaysActive() failed to hook '%s'.\n", name);
    CLOUD_ASSERT_NONTERMINATING(nullptr);
}

}  // namespace

void FakeWindowAlwaysActive()
{
    // HookExport fills this slot as soon as it finds the export, so a non-null value marks an
    // earlier call.
    if (RealGetForegroundWindow) {
        DebugPrint(
            "WARNING - FakeWindowAlwaysActive() called with hooks already in place; overriding previous settings.\n");
        return;
    }
    HMODULE user32 = GetModuleHandleA("User32");
    HookFocusFunction(user32, "GetForegroundWindow", &RealGetForegroundWindow, &FakeGetForegroundWindow);
    HookFocusFunction(user32, "SetForegroundWindow", &RealSetForegroundWindow, &FakeSetForegroundWindow);
}

HWND WINAPI FakeGetForegroundWindow()
{
    HWND window = GameWindow.load();
    if (!window) return RealGetForegroundWindow();
    LastErrorKeeper keeper;
    // For a popup GetParent returns the owner, so the walk climbs owners as well as parents and
    // ends at the first null.
    for (HWND parent = GetParent(window); parent; parent = GetParent(window)) window = parent;
    return window;
}

BOOL WINAPI FakeSetForegroundWindow(HWND window)
{
    HWND game = GameWindow.load();
    // Answered without a system call; a different handle still goes to the real function.
    if (game && window == game) return TRUE;
    return RealSetForegroundWindow(window);
}

}  // namespace tevra
