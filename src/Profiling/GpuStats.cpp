#include "Profiling/GpuStats.h"

namespace tevra {

GpuStats::GpuStats()
{
    Update();
}

bool GpuStats::Update()
{
    // No GPU is ever added here, so there is nothing to query.
    currentSlot = static_cast<uint8_t>((currentSlot + 1) % HistorySize);
    return gpuCount == 0;
}

}  // namespace tevra
