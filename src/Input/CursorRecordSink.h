#pragma once
// Where the cursor position and visibility that the game sets go: to the player, through the game port. The input
// emulation does not know the game port; the library's start-up connects the two before the hooks are installed.
// Without a sink the records are dropped.

#include <cstdint>

namespace tevra {

struct CursorRecordSink {
    void (*position)(int32_t x, int32_t y);  // client coordinates of the game window
    void (*visibility)(bool shown);
};

void SetCursorRecordSink(const CursorRecordSink& sink);

// Called by the pointer hooks under their own lock, so that records leave in the order of the changes they report.
void SendCursorPosition(int32_t x, int32_t y);
void SendCursorVisibility(bool shown);

}  // namespace tevra
