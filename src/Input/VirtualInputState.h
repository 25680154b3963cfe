#pragma once
// The process-wide virtual input state that every emulated input interface reads: four pads, 256 key flags, the
// mouse of the DirectInput emulation and the emulated cursor. The socket manager thread writes it as records arrive;
// game threads read it at any moment, so each value is replaced as a whole: the 16-byte pad records under a slim lock,
// the key flags and the cursor through atomics.

#include <windows.h>
#include <xinput.h>

#include <atomic>
#include <cstdint>

namespace tevra {

constexpr uint32_t VirtualPadCount = 4;

// The four pads with their packet numbers: one counter numbers every gamepad record of all four.
class VirtualPads {
public:
    // Replaces pad index with a new packet number; false, and nothing changed, for an index above 3.
    bool Store(uint32_t index, const XINPUT_GAMEPAD& pad);

    // The pad's last state, zero before its first record; index must be below VirtualPadCount.
    XINPUT_STATE State(uint32_t index) const;
    XINPUT_GAMEPAD Gamepad(uint32_t index) const { return State(index).Gamepad; }

private:
    mutable SRWLOCK lock = SRWLOCK_INIT;
    XINPUT_STATE states[VirtualPadCount] = {};
    uint32_t packetCounter = 0;
};

// The DirectInput mouse's axes and buttons; nothing writes them.
struct VirtualMouse {
    float axes[2] = {};
    uint8_t buttons[8] = {};
};

struct VirtualInputState {
    VirtualPads pads;
    std::atomic<uint8_t> keys[256] = {};  // 1 while the virtual key is down
    VirtualMouse mouse;
};

// The emulated cursor in the game window's client coordinates, and the ShowCursor display counter (shown while it
// is 0 or more).
class EmulatedCursor {
public:
    POINT Position() const;
    void SetPosition(int32_t x, int32_t y);

    std::atomic<int32_t> displayCount{0};

private:
    std::atomic<uint64_t> position{0};  // x in the low half, y in the high half, so both change at once
};

extern constinit VirtualInputState VirtualInput;
extern constinit EmulatedCursor VirtualCursor;

}  // namespace tevra
