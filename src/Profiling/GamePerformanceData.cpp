#include "Profiling/GamePerformanceData.h"

#include "Common/Utility/ProcessCounters.h"

namespace tevra {

void GamePerformanceData::OnSecond(double elapsedSeconds)
{
    uint64_t frames = FrameCounter.load(std::memory_order_relaxed);
    StoreFrameRate(static_cast<float>(1.0 / elapsedSeconds) * static_cast<float>(frames - framesAtLastUpdate));
    framesAtLastUpdate = frames;
}

}  // namespace tevra
