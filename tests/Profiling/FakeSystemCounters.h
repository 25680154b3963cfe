#pragma once
// A scripted machine behind the performance statistics: the processor instances that PDH lists, the load each
// counter reads, memory and I/O figures and a clock that the test moves. It records the counters that were added
// and the queries that were closed. Every field may be read while a profiling thread samples.

#include "Profiling/SystemCounters.h"

#include <pdhmsg.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tests {

class FakeSystemCounters : public tevra::SystemCounters {
public:
    // Processor instances 0 to count - 1 and then _Total.
    static std::vector<std::wstring> Processors(size_t count)
    {
        std::vector<std::wstring> names;
        for (size_t i = 0; i < count; ++i) names.push_back(std::to_wstring(i));
        names.push_back(L"_Total");
        return names;
    }

    FakeSystemCounters()
    {
        memory.ullTotalPhys = 8ull << 30;
        memory.ullAvailPhys = 6ull << 30;
    }

    double Seconds() override
    {
        if (onSeconds) onSeconds();
        return seconds.load();
    }

    PDH_STATUS LookupPerfNameByIndex(DWORD index, wchar_t* name, DWORD* length) override
    {
        if (lookupFails || index != 238 || *length <= objectName.size()) return PDH_CSTATUS_NO_OBJECT;
        objectName.copy(name, objectName.size());
        name[objectName.size()] = L'\0';
        return ERROR_SUCCESS;
    }

    PDH_STATUS EnumObjectItems(const wchar_t* object, wchar_t* counters, DWORD* counterLength, wchar_t* instances,
                               DWORD* instanceLength, DWORD detailLevel) override
    {
        if (object != objectName || detailLevel != 400) return PDH_CSTATUS_NO_OBJECT;
        std::wstring counterList = counterName + L'\0' + L"Interrupts/sec" + L'\0' + L'\0';
        std::wstring instanceList;
        for (const std::wstring& name : instanceNames) instanceList += name + L'\0';
        instanceList += L'\0';
        if (!counters && !instances) {
            *counterLength = DWORD(counterList.size());
            *instanceLength = instanceNames.empty() ? 0 : DWORD(instanceList.size());
            return firstEnumStatus;
        }
        if (secondEnumFails || *counterLength < counterList.size() || *instanceLength < instanceList.size())
            return PDH_INSUFFICIENT_BUFFER;
        counterList.copy(counters, counterList.size());
        instanceList.copy(instances, instanceList.size());
        return ERROR_SUCCESS;
    }

    PDH_STATUS OpenQuery(PDH_HQUERY* query) override
    {
        std::lock_guard guard(mutex);
        paths.emplace_back();
        *query = Handle(paths.size());
        return ERROR_SUCCESS;
    }

    PDH_STATUS AddCounter(PDH_HQUERY query, const wchar_t* path, PDH_HCOUNTER* counter) override
    {
        std::lock_guard guard(mutex);
        if (refusedPaths.count(path)) return PDH_CSTATUS_NO_INSTANCE;
        paths[Index(query)] = path;
        addedPaths.push_back(path);
        *counter = query;
        return ERROR_SUCCESS;
    }

    PDH_STATUS CollectQueryData(PDH_HQUERY) override
    {
        ++collections;
        return collectFails ? PDH_NO_DATA : ERROR_SUCCESS;
    }

    PDH_STATUS GetFormattedDouble(PDH_HCOUNTER counter, double* value) override
    {
        std::wstring path;
        {
            std::lock_guard guard(mutex);
            path = paths[Index(counter)];
        }
        *value = load ? load(path) : 0.0;
        return ERROR_SUCCESS;
    }

    void RemoveCounter(PDH_HCOUNTER) override { ++removedCounters; }
    void CloseQuery(PDH_HQUERY) override { ++closedQueries; }

    bool GlobalMemoryStatus(MEMORYSTATUSEX& status) override
    {
        ++memoryQueries;
        if (memoryFails || status.dwLength != sizeof(MEMORYSTATUSEX)) return false;
        status = memory;
        status.dwLength = sizeof(MEMORYSTATUSEX);
        return true;
    }

    bool ProcessMemoryInfo(PROCESS_MEMORY_COUNTERS_EX& counters) override
    {
        if (memoryFails || counters.cb != sizeof(PROCESS_MEMORY_COUNTERS_EX)) return false;
        counters = process;
        counters.cb = sizeof(PROCESS_MEMORY_COUNTERS_EX);
        return true;
    }

    bool ProcessIoCounters(IO_COUNTERS& counters) override
    {
        if (ioFails) return false;
        counters = io;
        return true;
    }

    // The script.
    std::atomic<double> seconds{100.0};
    std::function<void()> onSeconds;  // runs on every clock read, on the reading thread
    bool lookupFails = false;
    PDH_STATUS firstEnumStatus = PDH_MORE_DATA;
    bool secondEnumFails = false;
    std::wstring objectName = L"Processor";
    std::wstring counterName = L"% Processor Time";
    std::vector<std::wstring> instanceNames;
    std::set<std::wstring> refusedPaths;
    std::function<double(const std::wstring& path)> load;
    bool collectFails = false;
    MEMORYSTATUSEX memory{};
    PROCESS_MEMORY_COUNTERS_EX process{};
    IO_COUNTERS io{};
    bool memoryFails = false;
    bool ioFails = false;

    // What happened.
    std::vector<std::wstring> addedPaths;
    std::atomic<int> collections{0};
    std::atomic<int> memoryQueries{0};
    std::atomic<int> removedCounters{0};
    std::atomic<int> closedQueries{0};

private:
    static PDH_HQUERY Handle(size_t number) { return reinterpret_cast<PDH_HQUERY>(number); }
    static size_t Index(HANDLE handle) { return reinterpret_cast<size_t>(handle) - 1; }

    std::mutex mutex;
    std::vector<std::wstring> paths;  // by query
};

}  // namespace tests
