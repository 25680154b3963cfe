#include "Networking/VideoPort/StreamLogs.h"

#include <windows.h>

#include <share.h>

#include <cstring>
#include <ctime>

namespace tevra {
namespace {

// Others may read the file while it is open, but not write it.
FILE* OpenLog(const char* pattern, const char* userId)
{
    if (!userId || std::strpbrk(userId, "\\/:")) return nullptr;
    char name[300];
    int length = std::snprintf(name, sizeof(name), pattern, userId);
    if (length < 0 || size_t(length) >= sizeof(name)) return nullptr;
    return _fsopen(name, "a+", _SH_DENYWR);
}

void LocalTime(char (&out)[32], const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    out[0] = '\0';
    if (localtime_s(&local, &now) == 0) std::strftime(out, sizeof(out), format, &local);
}

// True, remembering the tick, when strictly more than a second has passed since last.
bool SecondPassed(uint32_t& last)
{
    uint32_t now = GetTickCount();
    if (now - last <= 1000) return false;
    last = now;
    return true;
}

}  // namespace

void WriteRendererLog(FrameTimingRecord& timing, const char* userId)
{
    RendererLogState& log = timing.log;
    if (!userId) {
        if (log.file) std::fclose(log.file);
        log.file = nullptr;
        return;
    }
    if (!log.file) {
        log.file = OpenLog("Talsby %s.log", userId);
        if (!log.file) return;
        char started[32];
        LocalTime(started, "%y-%m-%d %H:%M:%S");
        std::fprintf(log.file,
                     "time, game frame, compression, ping, decompression, renderer frame, gpu render, gpu encode, cpu "
                     "encode, send time (%s)\n",
                     started);
    }
    if (!SecondPassed(log.lastLineTick)) return;
    char now[32];
    LocalTime(now, "%H:%M:%S");
    std::fprintf(log.file, "%s\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\n", now, timing.gameFrame,
                 timing.compression, timing.ping, timing.decompression, timing.rendererFrame, timing.gpuRender,
                 timing.gpuEncode, timing.cpuEncode, timing.sendTime);
    std::fflush(log.file);
}

void WriteClientLog(ClientStatistics& statistics, const char* userId, const char* peerAddress)
{
    if (!userId) {
        if (statistics.file) std::fclose(statistics.file);
        statistics.file = nullptr;
        statistics.linesEnabled = false;
        return;
    }
    if (!statistics.file) {
        statistics.file = OpenLog("TevraClient %s.log", userId);
        if (!statistics.file) return;
        char started[32];
        LocalTime(started, "%y-%m-%d %H:%M:%S");
        // The header has no line end: the first row continues it.
        std::fprintf(statistics.file,
                     "time, ping Net, ping UDP, ping TCP, decode, fps, roundtrip, Mbps, QoS Scale, UDP loss (%s from "
                     "%s)    ",
                     started, peerAddress ? peerAddress : "");
    }
    if (!SecondPassed(statistics.lastWriteTick)) return;
    if (statistics.clientBandwidth != 0.0) {
        std::fprintf(statistics.file, "Network mbps: %0.5f\n", statistics.clientBandwidth * 0.000001);
        statistics.clientBandwidth = 0.0;
        statistics.linesEnabled = true;
    }
    if (statistics.linesEnabled) {
        char now[32];
        LocalTime(now, "%H:%M:%S");
        int loss = int(float(statistics.lossCount) * 0.05f * 100.0f);
        std::fprintf(statistics.file, "%s\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.5f\t%0.2f\t%0.2f\t%d\n", now,
                     double(statistics.minRoundTrip), statistics.pingUdp, statistics.pingTcp, statistics.decode,
                     statistics.fps, statistics.roundTrip, statistics.mbps, double(statistics.quality), loss);
    }
    std::fflush(statistics.file);
}

}  // namespace tevra
