#include "Profiling/CpuStats.h"

#include <pdhmsg.h>
#include <winperf.h>

#include <cwchar>
#include <string>
#include <vector>

namespace tevra {
namespace {

// A zero-separated list that ends with an empty name; the buffer has a zero beyond its given length, so the walk
// ends inside it whatever PDH wrote.
std::vector<const wchar_t*> SplitNames(const std::vector<wchar_t>& list)
{
    std::vector<const wchar_t*> names;
    for (const wchar_t* name = list.data(); *name; name += std::wcslen(name) + 1) names.push_back(name);
    return names;
}

}  // namespace

CpuStats::CpuStats(SystemCounters& system) : system(system)
{
    SetUpCounters();
    SampleMemory(0);
    for (size_t slot = 1; slot < HistorySize; ++slot) {
        systemMemory[slot] = systemMemory[0];
        processMemory[slot] = processMemory[0];
    }
    SampleLoad(0);
    for (size_t slot = 1; slot < HistorySize; ++slot) {
        for (size_t counter = 0; counter < MaxCounters; ++counter) loads[slot][counter] = loads[0][counter];
    }
    SampleIo();
}

void CpuStats::SetUpCounters()
{
    wchar_t object[128] = {};
    DWORD objectLength = 128;
    if (system.LookupPerfNameByIndex(ProcessorObjectIndex, object, &objectLength) != ERROR_SUCCESS) return;
    object[127] = L'\0';

    DWORD counterLength = 0;
    DWORD instanceLength = 0;
    PDH_STATUS status =
        system.EnumObjectItems(object, nullptr, &counterLength, nullptr, &instanceLength, PERF_DETAIL_WIZARD);
    if (status != static_cast<PDH_STATUS>(PDH_MORE_DATA) || instanceLength == 0) return;

    std::vector<wchar_t> counterList(size_t(counterLength) + 2, L'\0');
    std::vector<wchar_t> instanceList(size_t(instanceLength) + 2, L'\0');
    status = system.EnumObjectItems(object, counterList.data(), &counterLength, instanceList.data(), &instanceLength,
                                    PERF_DETAIL_WIZARD);
    if (status != ERROR_SUCCESS || instanceLength == 0) return;

    std::vector<const wchar_t*> instances = SplitNames(instanceList);
    const wchar_t* counterName = counterList.data();
    // With more instances than counters, the last one (the total) still gets the last counter, so that the line
    // labelled as the total reports it.
    size_t ordinary = instances.size() > MaxCounters ? MaxCounters - 1 : instances.size();
    for (size_t i = 0; i < ordinary; ++i) AddCounter(object, instances[i], counterName);
    if (instances.size() > MaxCounters) AddCounter(object, instances.back(), counterName);
}

void CpuStats::AddCounter(const wchar_t* object, const wchar_t* instance, const wchar_t* counterName)
{
    std::wstring path = std::wstring(L"\\") + object + L"(" + instance + L")\\" + counterName;
    // A path too long for PDH gets no counter; the other instances keep theirs.
    if (path.size() >= PdhCounter::MaxPathLength || counterCount == MaxCounters) return;
    counters[counterCount++] = std::make_unique<PdhCounter>(system, path.c_str());
}

void CpuStats::Sample()
{
    SampleLoad(currentSlot);
    SampleMemory(currentSlot);
    SampleIo();
    currentSlot = static_cast<uint8_t>((currentSlot + 1) % HistorySize);
}

void CpuStats::SampleLoad(size_t slot)
{
    // A counter that did not open keeps the values it has.
    for (size_t i = 0; i < counterCount; ++i) {
        if (counters[i]->IsOpen()) loads[slot][i] = counters[i]->Read();
    }
}

void CpuStats::SampleMemory(size_t slot)
{
    // A failed query keeps the slot's older record.
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    if (system.GlobalMemoryStatus(memory)) systemMemory[slot] = memory;
    PROCESS_MEMORY_COUNTERS_EX process{};
    process.cb = sizeof(process);
    if (system.ProcessMemoryInfo(process)) processMemory[slot] = process;
}

void CpuStats::SampleIo()
{
    IO_COUNTERS io{};
    if (!system.ProcessIoCounters(io)) return;
    ioReadBytes = io.ReadTransferCount;
    ioWriteBytes = io.WriteTransferCount;
}

float CpuStats::MeanLoad(size_t counter) const
{
    float sum = 0.0f;
    for (size_t slot = 0; slot < HistorySize; ++slot) sum += loads[slot][counter];
    return sum * 0.125f;
}

float CpuStats::MeanUsedPhysicalMiB() const
{
    float sum = 0.0f;
    for (const MEMORYSTATUSEX& memory : systemMemory) {
        uint64_t used = memory.ullTotalPhys - memory.ullAvailPhys;
        sum += static_cast<float>(used) * (1.0f / 1048576.0f);
    }
    return sum * 0.125f;
}

float CpuStats::MeanWorkingSetBytes() const
{
    float sum = 0.0f;
    for (const PROCESS_MEMORY_COUNTERS_EX& process : processMemory) sum += static_cast<float>(process.WorkingSetSize);
    return sum * 0.125f;
}

float CpuStats::MeanPrivateUsageBytes() const
{
    float sum = 0.0f;
    for (const PROCESS_MEMORY_COUNTERS_EX& process : processMemory) sum += static_cast<float>(process.PrivateUsage);
    return sum * 0.125f;
}

}  // namespace tevra
