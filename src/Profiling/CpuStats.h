#pragma once
// Processor load per logical processor and system and process memory, each kept as a history of the last eight
// once-a-second samples and reported as their mean, and the process's I/O totals from the latest sample. The
// history starts full, so the first means equal the first sample. Fixed-size: nothing is allocated after
// construction.

#include "Profiling/PdhCounter.h"
#include "Profiling/SystemCounters.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tevra {

class CpuStats {
public:
    static constexpr size_t HistorySize = 8;
    static constexpr size_t MaxCounters = 64;
    // The processor object in the performance registry; its name is localised.
    static constexpr DWORD ProcessorObjectIndex = 238;

    // Sets up one counter per processor instance (none when they cannot be listed) and fills the whole history with
    // one sample.
    explicit CpuStats(SystemCounters& system);
    CpuStats(const CpuStats&) = delete;
    CpuStats& operator=(const CpuStats&) = delete;

    // Samples load, memory and I/O into the current slot and moves on to the next.
    void Sample();

    size_t CounterCount() const { return counterCount; }
    const PdhCounter& Counter(size_t index) const { return *counters[index]; }

    // Means over the eight slots: load in percent, used physical memory in MiB, working set and private usage in
    // bytes.
    float MeanLoad(size_t counter) const;
    float MeanUsedPhysicalMiB() const;
    float MeanWorkingSetBytes() const;
    float MeanPrivateUsageBytes() const;

    uint64_t IoReadBytes() const { return ioReadBytes; }
    uint64_t IoWriteBytes() const { return ioWriteBytes; }

private:
    void SetUpCounters();
    void AddCounter(const wchar_t* object, const wchar_t* instance, const wchar_t* counterName);
    void SampleLoad(size_t slot);
    void SampleMemory(size_t slot);
    void SampleIo();

    SystemCounters& system;
    uint8_t currentSlot = 0;
    size_t counterCount = 0;
    std::unique_ptr<PdhCounter> counters[MaxCounters];
    float loads[HistorySize][MaxCounters] = {};
    MEMORYSTATUSEX systemMemory[HistorySize] = {};
    PROCESS_MEMORY_COUNTERS_EX processMemory[HistorySize] = {};
    uint64_t ioReadBytes = 0;
    uint64_t ioWriteBytes = 0;
};

}  // namespace tevra
