#include "Input/GameWindow.h"

#include <bit>
#include <cstdint>

namespace tevra {

std::atomic<HWND> GameWindow{nullptr};
std::atomic<WNDPROC> PreviousGameWindowProc{nullptr};

namespace {

std::atomic<uint64_t> gameWindowMessages{0};
std::atomic<bool> subclassClaimed{false};

// Some games pause until their window has been activated once; the server's desktop never activates it.
constexpr uint64_t MessagesBeforeActivation = 100;

}  // namespace

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (gameWindowMessages.fetch_add(1, std::memory_order_relaxed) == MessagesBeforeActivation) {
        PostMessageW(window, WM_NCACTIVATE, TRUE, 0);
    }
    if ((message == WM_ACTIVATE || message == WM_ACTIVATEAPP || message == WM_NCACTIVATE) && wParam == 0) return 0;
    WNDPROC previous = PreviousGameWindowProc.load();
    if (!previous) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

bool SubclassGameWindow(HWND window)
{
    if (!window || subclassClaimed.exchange(true)) return false;
    // Known before the window procedure changes, so that a message that the window's thread dispatches meanwhile
    // already finds its way on.
    PreviousGameWindowProc = std::bit_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetLastError(ERROR_SUCCESS);
    LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GameWindowProc));
    if (!previous && GetLastError() != ERROR_SUCCESS) {
        PreviousGameWindowProc = nullptr;
        subclassClaimed = false;
        return false;
    }
    PreviousGameWindowProc = std::bit_cast<WNDPROC>(previous);
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    GameWindow = window;
    return true;
}

}  // namespace tevra
