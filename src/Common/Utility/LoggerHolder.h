#pragma once
// One named log4cplus logger per unit that logs, fetched on first use. Use the TEVRA_LOG_* macros: they test the
// level first, format the wide message printf-style (Microsoft's %s: wide, %S: narrow) and pass file, line and
// function.

#include "Common/Utility/WideFormat.h"

#include <log4cplus/logger.h>

#include <string>

namespace tevra {

class LoggerHolder {
public:
    explicit LoggerHolder(const wchar_t* name) : loggerName(name) {}

    // The logger, fetched on first use; null when that would enter log4cplus after another thread has reserved
    // logging for the process's exit. No lock: two threads that come first both fetch the same logger from log4cplus,
    // which is harmless.
    log4cplus::Logger* Find();

private:
    std::wstring loggerName;
    log4cplus::Logger logger;
    bool ready = false;
};

// Formats and logs one line; never throws into the caller.
void LogFormatted(log4cplus::Logger& logger, log4cplus::LogLevel level, const char* file, int line,
                  const char* function, const wchar_t* format, ...);

// Whether logging has been set up (its appenders attached) and not yet shut down. Until then a log line reaches no
// one; the fatal report writes its line to the debugger itself.
bool LoggingIsSetUp();
void SetLoggingSetUp(bool setUp);

// True while no thread is inside log4cplus. At process exit the other threads have been killed wherever they were;
// one that died while logging may hold log4cplus's locks, and detach must then leave logging alone.
bool NoThreadIsLogging();

// For the thread that is about to end the process: from now on only it enters log4cplus (the other threads' lines
// are dropped), and it waits up to timeoutMs for the threads already inside to leave. True when none is left inside,
// so that the exit cannot kill a thread that holds log4cplus's locks.
bool ReserveLoggingForExit(unsigned long timeoutMs);

}  // namespace tevra

#define TEVRA_LOG(holder, level, ...)                                                                                  \
    do {                                                                                                               \
        log4cplus::Logger* tevraLogger_ = (holder).Find();                                                             \
        if (tevraLogger_ && tevraLogger_->isEnabledFor(level))                                                         \
            ::tevra::LogFormatted(*tevraLogger_, level, __FILE__, __LINE__, __func__, __VA_ARGS__);                    \
    } while (0)

#define TEVRA_LOG_TRACE(holder, ...) TEVRA_LOG(holder, log4cplus::TRACE_LOG_LEVEL, __VA_ARGS__)
#define TEVRA_LOG_DEBUG(holder, ...) TEVRA_LOG(holder, log4cplus::DEBUG_LOG_LEVEL, __VA_ARGS__)
#define TEVRA_LOG_INFO(holder, ...) TEVRA_LOG(holder, log4cplus::INFO_LOG_LEVEL, __VA_ARGS__)
#define TEVRA_LOG_WARN(holder, ...) TEVRA_LOG(holder, log4cplus::WARN_LOG_LEVEL, __VA_ARGS__)
#define TEVRA_LOG_ERROR(holder, ...) TEVRA_LOG(holder, log4cplus::ERROR_LOG_LEVEL, __VA_ARGS__)
#define TEVRA_LOG_FATAL(holder, ...) TEVRA_LOG(holder, log4cplus::FATAL_LOG_LEVEL, __VA_ARGS__)
