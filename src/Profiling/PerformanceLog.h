#pragma once
// Writes the performance figures out every five seconds, at the seconds 0, 5, ... 55 of each minute: as tab-separated
// lines in a text file (file mode), or as metrics for the local monitoring agent (remote mode). The profiling thread
// decides when a write is due and calls the mode's writer; nothing here is locked, since that thread both samples
// and writes.

#include "Common/Networking/IMetricsClient.h"
#include "Profiling/PerformanceData.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace tevra {

class PerformanceLog {
public:
    enum class Mode : uint32_t { File = 0, Remote = 1 };

    static constexpr uint32_t DefaultInterval = 5;
    // While the agent cannot be reached, a due write tries again once this many seconds have passed since the last
    // attempt.
    static constexpr int64_t ReconnectSeconds = 5;

    // File mode; Open names, creates and heads the file.
    PerformanceLog(const PerformanceData& data, std::string fileName);
    // Remote mode: starts connecting at once and schedules the first write.
    PerformanceLog(const PerformanceData& data, IMetricsClient& client);
    PerformanceLog(const PerformanceLog&) = delete;
    PerformanceLog& operator=(const PerformanceLog&) = delete;

    // The process id goes in front of the configured name's last component; the file is replaced. A file that cannot
    // be made leaves the stream failed, so every line is discarded and profiling goes on.
    void Open();
    // Parses the process's command line (which also stores its settings) for the server, local address and port.
    void WriteHeader();
    // One block of lines, stamped with now as local time.
    void WriteEntries(int64_t now);
    // Three groups of metrics; nothing while disconnected, when it may start a new attempt instead.
    void SendRemoteMetrics(int64_t now);
    // The next write falls on the first multiple of the interval after the current time.
    void ScheduleNextWrite();

    Mode GetMode() const { return mode; }
    int64_t NextWriteTime() const { return nextWriteTime; }
    const std::string& FileName() const { return fileName; }

    static int64_t NextWriteTimeAfter(int64_t now, uint32_t interval);
    // "4242_CPUServerPerfLog.txt", "C:\logs\4242_p.txt".
    static std::string FileNameForProcess(const std::string& configured, DWORD processId);

private:
    // Writes one entry line and flushes it.
    void WriteLine(const char* stamp, const std::string& label, const std::string& value);

    const PerformanceData& data;
    std::string fileName;
    std::ofstream output;
    int64_t nextWriteTime = 0;
    uint32_t interval = DefaultInterval;
    Mode mode;
    IMetricsClient* client = nullptr;
    int64_t lastConnectAttempt = 0;
};

}  // namespace tevra
