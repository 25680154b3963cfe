// The real machine behind SystemCounters: each operation is the Windows call of its name.
#include "Common/Utility/Timers.h"
#include "Profiling/SystemCounters.h"

namespace tevra {
namespace {

class WindowsSystemCounters final : public SystemCounters {
public:
    double Seconds() override { return GlobalClock::GetSeconds(); }

    PDH_STATUS LookupPerfNameByIndex(DWORD index, wchar_t* name, DWORD* length) override
    {
        return PdhLookupPerfNameByIndexW(nullptr, index, name, length);
    }

    PDH_STATUS EnumObjectItems(const wchar_t* object, wchar_t* counters, DWORD* counterLength, wchar_t* instances,
                               DWORD* instanceLength, DWORD detailLevel) override
    {
        return PdhEnumObjectItemsW(nullptr, nullptr, object, counters, counterLength, instances, instanceLength,
                                   detailLevel, 0);
    }

    PDH_STATUS OpenQuery(PDH_HQUERY* query) override { return PdhOpenQueryW(nullptr, 0, query); }

    PDH_STATUS AddCounter(PDH_HQUERY query, const wchar_t* path, PDH_HCOUNTER* counter) override
    {
        return PdhAddCounterW(query, path, 0, counter);
    }

    PDH_STATUS CollectQueryData(PDH_HQUERY query) override { return PdhCollectQueryData(query); }

    PDH_STATUS GetFormattedDouble(PDH_HCOUNTER counter, double* value) override
    {
        PDH_FMT_COUNTERVALUE formatted{};
        PDH_STATUS status = PdhGetFormattedCounterValue(counter, PDH_FMT_DOUBLE, nullptr, &formatted);
        if (status == ERROR_SUCCESS) *value = formatted.doubleValue;
        return status;
    }

    void RemoveCounter(PDH_HCOUNTER counter) override { PdhRemoveCounter(counter); }
    void CloseQuery(PDH_HQUERY query) override { PdhCloseQuery(query); }

    bool GlobalMemoryStatus(MEMORYSTATUSEX& status) override { return GlobalMemoryStatusEx(&status) != FALSE; }

    bool ProcessMemoryInfo(PROCESS_MEMORY_COUNTERS_EX& counters) override
    {
        return K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                       counters.cb) != FALSE;
    }

    bool ProcessIoCounters(IO_COUNTERS& counters) override
    {
        return GetProcessIoCounters(GetCurrentProcess(), &counters) != FALSE;
    }
};

}  // namespace

SystemCounters& SystemCounters::Windows()
{
    static WindowsSystemCounters counters;
    return counters;
}

}  // namespace tevra
