#pragma once
// Counts the non-terminating reports made while it lives and lets the reporting code go on, as a debugger that
// continues them does.

#include "Common/Utility/CloudAssert.h"

#include <windows.h>

#include <atomic>

namespace tests {

class ReportCounter {
public:
    ReportCounter() : handler(AddVectoredExceptionHandler(1, &Count)) { reports = 0; }
    ~ReportCounter() { RemoveVectoredExceptionHandler(handler); }
    ReportCounter(const ReportCounter&) = delete;
    ReportCounter& operator=(const ReportCounter&) = delete;

    // The reports since the last call.
    int Take() { return reports.exchange(0); }

private:
    static LONG CALLBACK Count(EXCEPTION_POINTERS* exception)
    {
        if (exception->ExceptionRecord->ExceptionCode != tevra::CloudAssertException) return EXCEPTION_CONTINUE_SEARCH;
        ++reports;
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static inline std::atomic<int> reports{0};
    PVOID handler;
};

}  // namespace tests
