/*
 * Copies pad records in and out under the slim lock and moves both cursor coordinates through a
 * single 64-bit atomic.
 */
#include "Input/VirtualInputState.h"

#include "Input/SlimLock.h"

namespace tevra {

constinit VirtualInputState VirtualInput;
constinit EmulatedCursor VirtualCursor;

bool VirtualPads::Store(uint32_t index, const XINPUT_GAMEPAD& pad)
{
    if (index >= VirtualPadCount) return false;
    ExclusiveSlimLock held(lock);
    // Raised before use: the first record gets number 1, distinct from an untouched pad's 0.
    states[index].dwPacketNumber = ++packetCounter;
    states[index].Gamepad = pad;
    return true;
}

XINPUT_STATE VirtualPads::State(uint32_t index) const
{
    SharedSlimLock held(lock);
    return states[index];
}

POINT EmulatedCursor::Position() const
{
    uint64_t both = position.load(std::memory_order_relaxed);
    return {static_cast<LONG>(static_cast<int32_t>(both & 0xFFFFFFFFu)),
            static_cast<LONG>(static_cast<int32_t>(both >> 32))};
}

void EmulatedCursor::SetPosition(int32_t x, int32_t y)
{
    // Without the uint32_t casts a negative x would sign-extend over y; (-1, 2) packs as
    // 0x00000002FFFFFFFF.
    position.store(static_cast<uint32_t>(x) | (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32),
                   std::memory_order_relaxed);
}

}  // namespace tevra
