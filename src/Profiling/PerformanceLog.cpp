#include "Profiling/PerformanceLog.h"

#include "Common/Utility/Strings.h"
#include "Utility/CommandLine.h"

#include <ctime>
#include <filesystem>
#include <locale>

namespace tevra {

PerformanceLog::PerformanceLog(const PerformanceData& data, std::string fileName)
    : data(data), fileName(std::move(fileName)), mode(Mode::File)
{
}

std::string PerformanceLog::FileNameForProcess(const std::string& configured, DWORD processId)
{
    std::string id;
    FormatString(id, "%lu_", processId);
    size_t separator = configured.find_last_of("\\/");
    size_t at = separator == std::string::npos ? 0 : separator + 1;
    return configured.substr(0, at) + id + configured.substr(at);
}

void PerformanceLog::Open()
{
    fileName = FileNameForProcess(fileName, GetCurrentProcessId());
    std::wstring path;
    Utf8ToWide(path, fileName);
    // Numbers are written the same whatever locale the game sets for the process.
    output.imbue(std::locale::classic());
    output.open(std::filesystem::path(path), std::ios::out | std::ios::trunc);
    WriteHeader();
    ScheduleNextWrite();
}

void PerformanceLog::WriteHeader()
{
    CommandLineOptions options;
    ParseCommandLine(options);
    output << "Server IP:\t" << options.serverIP << '\n';
    output << "Local IP:\t" << options.localIP << '\n';
    output << "Port#:\t" << options.port << '\n';
    output << "Process ID:\t" << GetCurrentProcessId() << '\n';
    output << "==========" << '\n';
    output.flush();
}

int64_t PerformanceLog::NextWriteTimeAfter(int64_t now, uint32_t interval)
{
    if (interval == 0) return now;
    if (60 % interval != 0) return now + interval;
    time_t calendar = static_cast<time_t>(now);
    tm broken{};
    localtime_s(&broken, &calendar);
    return now + interval - broken.tm_sec % interval;
}

void PerformanceLog::ScheduleNextWrite()
{
    nextWriteTime = NextWriteTimeAfter(static_cast<int64_t>(std::time(nullptr)), interval);
}

void PerformanceLog::WriteLine(const char* stamp, const std::string& label, const std::string& value)
{
    output << stamp << '\t' << label << '\t' << value << '\n';
    output.flush();
}

void PerformanceLog::WriteEntries(int64_t now)
{
    time_t calendar = static_cast<time_t>(now);
    tm local{};
    char stamp[32] = {};
    if (localtime_s(&local, &calendar) == 0) std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);

    const CpuStats& cpu = data.Cpu();
    const NetworkStats& network = data.Network();
    std::string label;
    std::string value;
    // The last counter is the total, whatever the instance is called.
    for (size_t i = 0; i < cpu.CounterCount(); ++i) {
        if (i + 1 == cpu.CounterCount()) {
            label = "CPU Load{Total}";
        } else {
            FormatString(label, "CPU Load{%zu}", i);
        }
        WriteLine(stamp, label, FormatFloat(value, cpu.MeanLoad(i)));
    }
    WriteLine(stamp, "CPU Memory", FormatFloat(value, cpu.MeanUsedPhysicalMiB()));
    WriteLine(stamp, "IO Read Bytes", FormatUInt64(value, cpu.IoReadBytes()));
    WriteLine(stamp, "IO Write Bytes", FormatUInt64(value, cpu.IoWriteBytes()));
    // Byte totals, despite the labels.
    WriteLine(stamp, "KB Received", FormatUInt64(value, network.ReceivedTotal()));
    WriteLine(stamp, "KB Sent", FormatUInt64(value, network.SentTotal()));
    WriteLine(stamp, "KB Received(s)", FormatFloat(value, network.ReceivedRate()));
    WriteLine(stamp, "KB Sent(s)", FormatFloat(value, network.SentRate()));
    WriteLine(stamp, "FPS", FormatUInt64(value, data.FrameRate()));
    output.flush();
}

}  // namespace tevra
