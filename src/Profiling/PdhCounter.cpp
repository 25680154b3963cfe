#include "Profiling/PdhCounter.h"

#include <cwchar>

namespace tevra {

PdhCounter::PdhCounter(SystemCounters& system, const wchar_t* text) : system(system)
{
    std::wcsncpy(path, text, MaxPathLength - 1);
    if (system.OpenQuery(&query) != ERROR_SUCCESS) {
        query = nullptr;
        return;
    }
    if (system.AddCounter(query, path, &counter) != ERROR_SUCCESS) {
        system.CloseQuery(query);
        query = nullptr;
        counter = nullptr;
        return;
    }
    open = true;
}

PdhCounter::~PdhCounter()
{
    if (!open) return;
    system.RemoveCounter(counter);
    system.CloseQuery(query);
}

float PdhCounter::Read()
{
    if (!open) return 0.0f;
    double value = 0.0;
    if (system.CollectQueryData(query) != ERROR_SUCCESS) return 0.0f;
    if (system.GetFormattedDouble(counter, &value) != ERROR_SUCCESS) return 0.0f;
    return static_cast<float>(value);
}

}  // namespace tevra
