#include "Profiling/PerformanceData.h"

#include <cmath>

namespace tevra {

PerformanceData::PerformanceData(SystemCounters& system) : system(system), startSeconds(system.Seconds())
{
    cpu = std::make_unique<CpuStats>(system);
    gpu = std::make_unique<GpuStats>();
    network = std::make_unique<NetworkStats>(system);
}

PerformanceData::~PerformanceData()
{
    cpu.reset();
    gpu.reset();
    network.reset();
}

double PerformanceData::ElapsedSeconds() const
{
    return system.Seconds() - startSeconds;
}

void PerformanceData::Update()
{
    double now = ElapsedSeconds();
    if (!(now - lastUpdate > 1.0)) return;
    double elapsed = now - lastUpdate;
    cpu->Sample();
    gpu->Update();
    network->UpdateReceived();
    network->UpdateSent();
    OnSecond(elapsed);
    lastUpdate = now;
}

void PerformanceData::OnSecond(double) {}

void PerformanceData::SetFrameRate(float rate)
{
    StoreFrameRate(rate);
}

void PerformanceData::StoreFrameRate(float rate)
{
    if (!(rate > 0.0f)) {
        frameRate = 0;
    } else {
        frameRate = rate >= 65535.0f ? uint16_t(65535) : static_cast<uint16_t>(std::trunc(rate));
    }
}

}  // namespace tevra
