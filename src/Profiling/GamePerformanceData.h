#pragma once
// The game process's performance data: its frame rate comes from the presented-frame count, and it reports no GPU
// figures (GetGpuStats gives null), so none reaches the log or the metrics.

#include "Profiling/PerformanceData.h"

namespace tevra {

class GamePerformanceData final : public PerformanceData {
public:
    explicit GamePerformanceData(SystemCounters& system) : PerformanceData(system) {}

    GpuStats* GetGpuStats() override { return nullptr; }
    // Frames presented since the last sample (FrameCounter) over the seconds between them.
    void OnSecond(double elapsedSeconds) override;
    // The rate is counted here, not set from outside.
    void SetFrameRate(float) override {}

private:
    uint64_t framesAtLastUpdate = 0;
};

}  // namespace tevra
