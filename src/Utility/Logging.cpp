#include "Utility/Logging.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Files.h"
#include "Common/Utility/Json.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Strings.h"
#include "Utility/PropertyStore.h"
#include "Utility/Utf8FileConversion.h"

#include <log4cplus/consoleappender.h>
#include <log4cplus/fileappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/filter.h>
#include <log4cplus/win32debugappender.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <memory>

namespace tevra {

namespace {

LoggerHolder loggingLogger(L"Ostwin.Utility.Logging");
bool LoggingConfigured = false;

constexpr wchar_t ShortPattern[] = L"[%D{%H:%M:%S.%q}] (%t) (%p) %m %n";
constexpr wchar_t DebuggerPattern[] = L"[%D{%H:%M:%S.%q}] (%t) (%p) [%c] %m %n";
constexpr wchar_t FilePattern[] = L"[%D{%m-%d-%yT%H:%M:%S.%q}] (%t) (%p) %m %n";

struct NamedLevel {
    const char* name;
    log4cplus::LogLevel level;
};

// The order matters: a logger named under several levels keeps the last, OFF last of all.
constexpr NamedLevel LevelOrder[] = {
    {"FATAL", log4cplus::FATAL_LOG_LEVEL}, {"ERROR", log4cplus::ERROR_LOG_LEVEL}, {"WARN", log4cplus::WARN_LOG_LEVEL},
    {"INFO", log4cplus::INFO_LOG_LEVEL},   {"DEBUG", log4cplus::DEBUG_LOG_LEVEL}, {"TRACE", log4cplus::TRACE_LOG_LEVEL},
    {"OFF", log4cplus::OFF_LOG_LEVEL},
};

// A user id is used as part of a file name only when it cannot name another folder.
bool IsPlainFileName(const std::wstring& name)
{
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

std::unique_ptr<log4cplus::Layout> Pattern(const wchar_t* pattern)
{
    return std::make_unique<log4cplus::PatternLayout>(pattern);
}

log4cplus::SharedAppenderPtr RollingFile(const std::wstring& path, const LoggingSettings& settings)
{
    log4cplus::SharedAppenderPtr appender(new log4cplus::RollingFileAppender(
        path, static_cast<long>(settings.maxFileSize), static_cast<int>(settings.maxBackupIndex), true, true));
    static_cast<log4cplus::RollingFileAppender*>(appender.get())
        ->imbue(std::locale(std::locale::classic(), new Utf8FileConversion));
    appender->setLayout(Pattern(FilePattern));
    return appender;
}

}  // namespace

bool GetAppDataFolder(std::wstring& out)
{
    std::string configured;
    GetStringPropertyOrEmpty(configured, "Cloud.Ostwin.AppDataPath");
    if (!configured.empty()) {
        Utf8ToWide(out, configured);
        return true;
    }
    PWSTR programData = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &programData))) {
        CoTaskMemFree(programData);
        return false;
    }
    out = programData;
    out += L"\\Tevra";
    CoTaskMemFree(programData);
    return true;
}

bool GetLogFolder(std::wstring& out, const wchar_t* subfolder)
{
    std::wstring appData;
    if (!GetAppDataFolder(appData)) return false;
    out = appData + L"\\" + subfolder;
    return true;
}

void ApplyLogLevels(const json::Value* node)
{
    if (!node) return;
    for (const NamedLevel& named : LevelOrder) {
        const json::Value* member = node->Find(named.name);
        const json::Array* names = member ? member->AsArray() : nullptr;
        if (!names) continue;
        for (const std::unique_ptr<json::Value>& element : names->GetElements()) {
            const json::String* name = element ? element->AsString() : nullptr;
            if (!name) continue;
            std::wstring wide;
            Utf8ToWide(wide, name->Get());
            log4cplus::Logger::getInstance(wide).setLogLevel(named.level);
        }
    }
}

void ConfigureLogging(const LoggingSettings& settings)
{
    try {
        log4cplus::initialize();
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        root.setLogLevel(log4cplus::INFO_LOG_LEVEL);

        if (settings.console) {
            log4cplus::SharedAppenderPtr console(new log4cplus::ConsoleAppender());
            console->setName(L"console");
            console->setLayout(Pattern(ShortPattern));
            root.addAppender(console);
        }

        log4cplus::SharedAppenderPtr output(new log4cplus::Win32DebugAppender());
        output->setName(L"output");
        output->setLayout(Pattern(DebuggerPattern));
        root.addAppender(output);
        // From here on a report's line reaches the debugger through the log.
        SetLoggingSetUp(true);

        if (!settings.logName.empty() && IsPlainFileName(settings.logName)) {
            CreateDirectories(settings.logFolder);
            std::wstring base = settings.logFolder + L"\\" + settings.logName;

            log4cplus::SharedAppenderPtr info = RollingFile(base + L".info.log", settings);
            info->setName(L"info");
            log4cplus::helpers::Properties range;
            range.setProperty(L"LogLevelMin", L"INFO");
            range.setProperty(L"LogLevelMax", L"INFO");
            info->addFilter(log4cplus::spi::FilterPtr(new log4cplus::spi::LogLevelRangeFilter(range)));
            root.addAppender(info);

            log4cplus::SharedAppenderPtr err = RollingFile(base + L".err.log", settings);
            err->setName(L"err");
            err->setThreshold(log4cplus::WARN_LOG_LEVEL);
            root.addAppender(err);
        }

        ApplyLogLevels(settings.logsNode.get());

        std::string filterText;
        if (ReadFileToString(settings.filterFileName.c_str(), filterText)) {
            std::unique_ptr<json::Value> filters;
            if (json::Parse(filterText.c_str(), filters, 0) && filters) ApplyLogLevels(filters->Find("Logs"));
        }
    } catch (...) {
        // Whatever log4cplus could not set up stays off; the game goes on.
    }
    LoggingConfigured = true;
}

bool Init_CloudLog(bool)
{
    LoggingSettings settings;
    settings.filterFileName = "LogFilters.json";
    settings.maxFileSize = 0xA00000;
    settings.maxBackupIndex = 20;
    if (GetLogFolder(settings.logFolder, L"Logs\\Games")) {
        std::string userId;
        GetStringPropertyOrEmpty(userId, "Cloud.Session.UserId");
        if (!userId.empty()) Utf8ToWide(settings.logName, userId);
    }
    settings.logsNode = GetLogsProperty();
    if (!LoggingConfigured) ConfigureLogging(settings);

    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOALIGNMENTFAULTEXCEPT | SEM_NOOPENFILEERRORBOX);
    _set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
    SetUnhandledExceptionFilter(CloudUnhandledExceptionHandler);
    TEVRA_LOG_INFO(loggingLogger, L"Starting process %d", static_cast<int>(GetCurrentProcessId()));
    return true;
}

bool Term_CloudLog(bool)
{
    // The rolling files flush every line, so skipping the end of logging loses nothing but the last line.
    if (!NoThreadIsLogging()) return true;
    TEVRA_LOG_INFO(loggingLogger, L"Terminating process.");
    if (LoggingConfigured) {
        SetLoggingSetUp(false);
        try {
            log4cplus::Logger::getDefaultHierarchy().shutdown();
        } catch (...) {
        }
        LoggingConfigured = false;
    }
    return true;
}

}  // namespace tevra
