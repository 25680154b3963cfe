#pragma once
// The cursor and raw input as the game reads them: answered from the emulated cursor and the player's raw-input
// packets, never from the server's own mouse. What the game sets (position, visibility) goes to the player.

#include <windows.h>

namespace tevra {

// The system functions, then their trampolines; null until hooked.
extern decltype(&GetCursorInfo) RealGetCursorInfo;
extern decltype(&GetCursorPos) RealGetCursorPos;
extern decltype(&SetCursorPos) RealSetCursorPos;
extern decltype(&ShowCursor) RealShowCursor;
extern decltype(&GetRawInputData) RealGetRawInputData;

// Installs the five hooks when Cloud.Input.Pointer (default true) is set. A second call only warns: the hooks are in
// place already, and hooking them again would apply each replacement twice.
void FakePointerEvents();

BOOL WINAPI FakeGetCursorInfo(PCURSORINFO info);
BOOL WINAPI FakeGetCursorPos(LPPOINT point);
BOOL WINAPI FakeSetCursorPos(int x, int y);
int WINAPI FakeShowCursor(BOOL show);
UINT WINAPI FakeGetRawInputData(HRAWINPUT handle, UINT command, LPVOID data, PUINT size, UINT headerSize);

}  // namespace tevra
