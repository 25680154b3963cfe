#pragma once
// The performance figures of one process: processor, memory, I/O, network and frame rate, sampled once a second by
// the profiling thread and read on that thread by the performance log. Only that thread touches the object after
// construction, so it has no lock.

#include "Profiling/CpuStats.h"
#include "Profiling/GpuStats.h"
#include "Profiling/NetworkStats.h"
#include "Profiling/SystemCounters.h"

#include <cstdint>
#include <memory>

namespace tevra {

class PerformanceData {
public:
    // Creates the processor, GPU and network statistics, in that order.
    explicit PerformanceData(SystemCounters& system);
    virtual ~PerformanceData();
    PerformanceData(const PerformanceData&) = delete;
    PerformanceData& operator=(const PerformanceData&) = delete;

    virtual GpuStats* GetGpuStats() { return gpu.get(); }
    // Called by Update with the seconds since the previous sample.
    virtual void OnSecond(double elapsedSeconds);
    virtual void SetFrameRate(float rate);

    // Samples everything when more than a second has passed since the last sample; otherwise does nothing.
    void Update();

    const CpuStats& Cpu() const { return *cpu; }
    const NetworkStats& Network() const { return *network; }
    uint16_t FrameRate() const { return frameRate; }

protected:
    double ElapsedSeconds() const;
    // Truncated toward zero and held to what 16 bits take.
    void StoreFrameRate(float rate);

private:
    SystemCounters& system;
    double startSeconds;
    double lastUpdate = 0.0;
    std::unique_ptr<GpuStats> gpu;
    std::unique_ptr<CpuStats> cpu;
    std::unique_ptr<NetworkStats> network;
    uint16_t frameRate = 0;
};

}  // namespace tevra
