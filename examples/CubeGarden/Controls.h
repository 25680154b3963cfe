#pragma once
// The player's controls: the arrow keys (and W, A, S, D) or the first pad's left stick move the centre crate, Space
// or the pad's A button lights it up. Keys come from the window's messages, the pad from XInput once a frame.

#include <windows.h>

#include <cstdint>

class Controls {
public:
    // From the window procedure: a WM_KEYDOWN or WM_KEYUP.
    void OnKey(WPARAM virtualKey, bool down);
    // Reads the pad and moves the steering by one frame's worth; true when the light has just been switched on.
    bool Update(float& x, float& z, bool& lit);

private:
    uint32_t keys = 0;  // one bit for each of the directions and the light
};
