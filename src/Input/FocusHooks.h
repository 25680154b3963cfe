#pragma once
// The foreground window as the game sees it: always its own window, whatever the server's desktop has in front.

#include <windows.h>

namespace tevra {

extern decltype(&GetForegroundWindow) RealGetForegroundWindow;
extern decltype(&SetForegroundWindow) RealSetForegroundWindow;

// Installs the two focus hooks; a second call only warns (see FakePointerEvents).
void FakeWindowAlwaysActive();

HWND WINAPI FakeGetForegroundWindow();
BOOL WINAPI FakeSetForegroundWindow(HWND window);

}  // namespace tevra
