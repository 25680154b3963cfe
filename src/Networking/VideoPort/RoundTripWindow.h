#pragma once
// The lowest round trip of the last 300 samples, kept incrementally: a full search only when the minimum's own slot
// is overwritten by a larger value. Samples start at, and the minimum never exceeds, 5 seconds.

#include <cstdint>

namespace tevra {

struct RoundTripWindow {
    static constexpr uint32_t Size = 300;
    static constexpr float Ceiling = 5.0f;

    RoundTripWindow() { Refill(); }
    void Refill();
    // Stores the sample and returns the window's minimum.
    float Add(float sample);

    float samples[Size];
    uint32_t writeIndex = 0;
    float minimum = Ceiling;
    uint32_t minimumIndex = 0;
};

}  // namespace tevra
