#pragma once
// Logging set-up: the log4cplus configuration made in stage 2 and shut down at detach, with per-logger levels from
// the properties and from LogFilters.json.

#include <cstdint>
#include <memory>
#include <string>

namespace tevra {

namespace json {
class Value;
}

struct LoggingSettings {
    bool console = false;
    std::string filterFileName;
    std::wstring logName;
    std::wstring logFolder;
    std::unique_ptr<json::Value> logsNode;  // a copy of the Cloud.Logs node, or none
    uint32_t maxFileSize = 0;
    uint32_t maxBackupIndex = 0;
};

bool Init_CloudLog(bool unused = false);
bool Term_CloudLog(bool unused = false);
bool GetAppDataFolder(std::wstring& out);
bool GetLogFolder(std::wstring& out, const wchar_t* subfolder);
void ConfigureLogging(const LoggingSettings& settings);
void ApplyLogLevels(const json::Value* node);

}  // namespace tevra
