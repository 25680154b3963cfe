#include "Networking/VideoPort/RoundTripWindow.h"

namespace tevra {

void RoundTripWindow::Refill()
{
    for (float& sample : samples) sample = Ceiling;
    writeIndex = 0;
    minimum = Ceiling;
    minimumIndex = 0;
}

float RoundTripWindow::Add(float sample)
{
    samples[writeIndex] = sample;
    if (sample < minimum) {
        minimum = sample;
        minimumIndex = writeIndex;
    } else if (writeIndex == minimumIndex) {
        // Strictly lower only, so the lowest index wins among equal values.
        minimum = Ceiling;
        minimumIndex = 0;
        for (uint32_t i = 0; i < Size; ++i) {
            if (samples[i] < minimum) {
                minimum = samples[i];
                minimumIndex = i;
            }
        }
    }
    writeIndex = (writeIndex + 1) % Size;
    return minimum;
}

}  // namespace tevra
