#pragma once
// Statistics per GPU with an eight-sample history. The game process measures no GPU, so it holds none; what remains
// is the once-a-second update that walks its GPUs and moves the history on.

#include <cstddef>
#include <cstdint>

namespace tevra {

class GpuStats {
public:
    static constexpr size_t HistorySize = 8;

    // Runs one update.
    GpuStats();

    // Samples every GPU into the current slot and moves on to the next; true when every GPU answered.
    bool Update();

    size_t GpuCount() const { return gpuCount; }

private:
    size_t gpuCount = 0;
    uint8_t currentSlot = 0;
};

}  // namespace tevra
