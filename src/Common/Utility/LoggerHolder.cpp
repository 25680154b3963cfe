#include "Common/Utility/LoggerHolder.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>

namespace tevra {
namespace {

std::atomic<int> threadsLogging{0};
// The thread that ends the process, once it has reserved logging for itself; 0 before.
std::atomic<DWORD> exitingThread{0};

// Counts the calling thread as inside log4cplus for its lifetime, unless logging is reserved for another thread.
// Counting comes before the test and reserving before the wait, both sequentially consistent: either the thread sees
// the reservation or the reserving thread sees it counted.
class LoggingScope {
public:
    LoggingScope()
    {
        threadsLogging.fetch_add(1);
        const DWORD exiting = exitingThread.load();
        entered = exiting == 0 || exiting == GetCurrentThreadId();
        if (!entered) Leave();
    }
    ~LoggingScope()
    {
        if (entered) Leave();
    }
    LoggingScope(const LoggingScope&) = delete;
    LoggingScope& operator=(const LoggingScope&) = delete;

    bool Entered() const { return entered; }

private:
    static void Leave()
    {
        if (threadsLogging.fetch_sub(1) == 1 && exitingThread.load() != 0) WakeByAddressAll(&threadsLogging);
    }

    bool entered;
};

}  // namespace

log4cplus::Logger* LoggerHolder::Find()
{
    if (ready) return &logger;
    LoggingScope scope;
    if (!scope.Entered()) return nullptr;
    logger = log4cplus::Logger::getInstance(loggerName);
    ready = true;
    return &logger;
}

namespace {
std::atomic<bool> loggingSetUp{false};
}  // namespace

bool LoggingIsSetUp()
{
    return loggingSetUp.load(std::memory_order_acquire);
}

void SetLoggingSetUp(bool setUp)
{
    loggingSetUp.store(setUp, std::memory_order_release);
}

bool NoThreadIsLogging()
{
    return threadsLogging.load(std::memory_order_acquire) == 0;
}

bool ReserveLoggingForExit(unsigned long timeoutMs)
{
    exitingThread.store(GetCurrentThreadId());
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (int inside = threadsLogging.load(); inside != 0; inside = threadsLogging.load()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        WaitOnAddress(&threadsLogging, &inside, sizeof(inside), static_cast<DWORD>(deadline - now));
    }
    return true;
}

void LogFormatted(log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                  const char* function, const wchar_t* format, ...)
{
    LoggingScope scope;
    if (!scope.Entered()) return;
    try {
        va_list arguments;
        va_start(arguments, format);
        std::wstring message = FormatWideStringV(format, arguments);
        va_end(arguments);
        logger.forcedLog(level, message, file, line, function);
    } catch (...) {
        // A logging failure never reaches the caller, which may be the game's own thread.
    }
}

}  // namespace tevra
