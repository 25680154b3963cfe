/*
 * Answers the game's cursor and raw-input calls from emulated state. VirtualCursor holds client
 * coordinates of GameWindow, so positions are converted to screen coordinates when the game reads
 * them and back when it sets them. Position changes and visibility switches made by the game are
 * also sent out as cursor records. Raw-input reads try PendingRawInput first and fall back to the
 * system.
 */
#include "Input/PointerHooks.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Input/CursorRecordSink.h"
#include "Input/ExportHook.h"
#include "Input/GameWindow.h"
#include "Input/RawInputQueue.h"
#include "Input/SlimLock.h"
#include "Input/VirtualInputState.h"
#include "Utility/Hooks/LastErrorKeeper.h"
#include "Utility/PropertyStore.h"

#include <optional>

namespace tevra {

decltype(&GetCursorInfo) RealGetCursorInfo = nullptr;
decltype(&GetCursorPos) RealGetCursorPos = nullptr;
decltype(&SetCursorPos) RealSetCursorPos = nullptr;
decltype(&ShowCursor) RealShowCursor = nullptr;
decltype(&GetRawInputData) RealGetRawInputData = nullptr;

namespace {

// Keeps the cursor records in the order of the changes they report when several game threads move or show it.
SRWLOCK cursorRecordLock = SRWLOCK_INIT;

POINT CursorOnScreen()
{
    POINT point = VirtualCursor.Position();
    ClientToScreen(GameWindow.load(), &point);
    return point;
}

template <typename Function>
void HookPointerFunction(HMODULE user32, const char* name, Function** slot, Function* replacement)
{
    if (HookExport(user32, name, slot, replacement) == ExportHookResult::Hooked) return;
    DebugPrint("ERROR - FakePointerEvents() failed to hook '%s'.\n", name);
    CLOUD_ASSERT_NONTERMINATING(nullptr);
}

}  // namespace

void FakePointerEvents()
{
    if (!GetBoolProperty("Cloud.Input.Pointer", true)) return;
    // The property is tested first, so with the pointer hooks turned off a repeated call returns
    // without a warning. The slot is filled once the export is found and so marks an earlier call.
    if (RealGetCursorInfo) {
        DebugPrint("WARNING - FakePointerEvents() called with hooks already in place; overriding previous settings.\n");
        return;
    }
    HMODULE user32 = GetModuleHandleA("User32");
    HookPointerFunction(user32, "GetCursorInfo", &RealGetCursorInfo, &FakeGetCursorInfo);
    HookPointerFunction(user32, "GetCursorPos", &RealGetCursorPos, &FakeGetCursorPos);
    HookPointerFunction(user32, "SetCursorPos", &RealSetCursorPos, &FakeSetCursorPos);
    HookPointerFunction(user32, "ShowCursor", &RealShowCursor, &FakeShowCursor);
    HookPointerFunction(user32, "GetRawInputData", &RealGetRawInputData, &FakeGetRawInputData);
}

BOOL WINAPI FakeGetCursorInfo(PCURSORINFO info)
{
    // The real call runs first so that the system checks the structure and fills in the cursor
    // handle; only the flags and the position are then replaced.
    BOOL result = RealGetCursorInfo(info);
    if (!result) return result;
    LastErrorKeeper keeper;
    info->flags = VirtualCursor.displayCount.load() >= 0 ? CURSOR_SHOWING : 0;
    info->ptScreenPos = CursorOnScreen();
    return result;
}

BOOL WINAPI FakeGetCursorPos(LPPOINT point)
{
    // A null pointer is left to the system, which sets the result and the error.
    if (!point) return RealGetCursorPos(point);
    LastErrorKeeper keeper;
    *point = CursorOnScreen();
    return TRUE;
}

BOOL WINAPI FakeSetCursorPos(int x, int y)
{
    LastErrorKeeper keeper;
    POINT point = {x, y};
    ScreenToClient(GameWindow.load(), &point);
    // Storing and sending share one lock. Without it two threads could store A then B but send B
    // then A, and the player would end up with a position that the game no longer has.
    ExclusiveSlimLock held(cursorRecordLock);
    VirtualCursor.SetPosition(point.x, point.y);
    SendCursorPosition(point.x, point.y);
    return TRUE;
}

int WINAPI FakeShowCursor(BOOL show)
{
    LastErrorKeeper keeper;
    ExclusiveSlimLock held(cursorRecordLock);
    int32_t before = VirtualCursor.displayCount.fetch_add(show ? 1 : -1);
    // fetch_add returns the count before the change, so the new count is worked out from it, as
    // ShowCursor must return the new one.
    int32_t after = show ? before + 1 : before - 1;
    // Only a step between 0 and -1 changes visibility: hiding from 0 sends a record, while hiding
    // again from -1 to -2 sends none.
    if ((before < 0) != (after < 0)) SendCursorVisibility(after >= 0);
    return after;
}

UINT WINAPI FakeGetRawInputData(HRAWINPUT handle, UINT command, LPVOID data, PUINT size, UINT headerSize)
{
    if (command == RID_INPUT) {
        LastErrorKeeper keeper;
        // An empty result means that the queue did not answer, for instance for a handle it does
        // not hold, and the call goes on to the system. Other commands, such as RID_HEADER, go
        // there directly.
        if (std::optional<UINT> copied = PendingRawInput.Read(handle, data, size)) return *copied;
    }
    return RealGetRawInputData(handle, command, data, size, headerSize);
}

}  // namespace tevra
