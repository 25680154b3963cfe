#include "Common/Utility/LoggerHolder.h"

#include <cstdarg>

namespace tevra {

void LogFormatted(log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                  const char* function, const wchar_t* format, ...)
{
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
