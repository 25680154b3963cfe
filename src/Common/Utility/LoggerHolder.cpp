#include "Common/Utility/LoggerHolder.h"

#include <atomic>
#include <cstdarg>

namespace tevra {
namespace {

std::atomic<int> threadsLogging{0};

}  // namespace

bool NoThreadIsLogging()
{
    return threadsLogging.load(std::memory_order_acquire) == 0;
}

void LogFormatted(log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                  const char* function, const wchar_t* format, ...)
{
    threadsLogging.fetch_add(1, std::memory_order_acq_rel);
    try {
        va_list arguments;
        va_start(arguments, format);
        std::wstring message = FormatWideStringV(format, arguments);
        va_end(arguments);
        logger.forcedLog(level, message, file, line, function);
    } catch (...) {
        // A logging failure never reaches the caller, which may be the game's own thread.
    }
    threadsLogging.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace tevra
