#pragma once
// The game's window: the first swap chain's output window, which receives the player's input as posted messages.
// Its window procedure is replaced by GameWindowProc, so that the game never sees its window deactivated while the
// streaming server's own desktop has the focus.

#include <windows.h>

#include <atomic>

namespace tevra {

// Null until SubclassGameWindow succeeds; never changed afterwards.
extern std::atomic<HWND> GameWindow;
// The window procedure that GameWindowProc forwards to.
extern std::atomic<WNDPROC> PreviousGameWindowProc;

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes window the game window, once for the process: replaces its window procedure by GameWindowProc, removes its
// minimise and maximise boxes and then publishes it as GameWindow. False, and nothing changed, when a game window
// exists already or the window cannot be subclassed (null, or another process's).
bool SubclassGameWindow(HWND window);

}  // namespace tevra
