#pragma once
// The system calls behind the performance figures: PDH, the memory and I/O queries and a seconds clock. The
// statistics make every such call through this interface, so that tests can stand in for a machine whose processor
// counters they choose (Wine lists none). Each operation has the meaning of the Windows call it is named after.

#include <windows.h>

#include <pdh.h>
#include <psapi.h>

namespace tevra {

class SystemCounters {
public:
    virtual ~SystemCounters() = default;

    // Seconds from an arbitrary start; never goes back.
    virtual double Seconds() = 0;

    // PdhLookupPerfNameByIndexW on the local machine.
    virtual PDH_STATUS LookupPerfNameByIndex(DWORD index, wchar_t* name, DWORD* length) = 0;
    // PdhEnumObjectItemsW on the local machine without a data source; lists are zero-separated and end with an
    // empty name, lengths are in characters.
    virtual PDH_STATUS EnumObjectItems(const wchar_t* object, wchar_t* counters, DWORD* counterLength,
                                       wchar_t* instances, DWORD* instanceLength, DWORD detailLevel) = 0;
    virtual PDH_STATUS OpenQuery(PDH_HQUERY* query) = 0;
    virtual PDH_STATUS AddCounter(PDH_HQUERY query, const wchar_t* path, PDH_HCOUNTER* counter) = 0;
    virtual PDH_STATUS CollectQueryData(PDH_HQUERY query) = 0;
    // PdhGetFormattedCounterValue with PDH_FMT_DOUBLE.
    virtual PDH_STATUS GetFormattedDouble(PDH_HCOUNTER counter, double* value) = 0;
    virtual void RemoveCounter(PDH_HCOUNTER counter) = 0;
    virtual void CloseQuery(PDH_HQUERY query) = 0;

    // GlobalMemoryStatusEx; the caller sets dwLength.
    virtual bool GlobalMemoryStatus(MEMORYSTATUSEX& status) = 0;
    // K32GetProcessMemoryInfo for the current process; the caller sets cb.
    virtual bool ProcessMemoryInfo(PROCESS_MEMORY_COUNTERS_EX& counters) = 0;
    // GetProcessIoCounters for the current process.
    virtual bool ProcessIoCounters(IO_COUNTERS& counters) = 0;

    // The real machine: PDH, kernel32 and the performance counter.
    static SystemCounters& Windows();
};

}  // namespace tevra
