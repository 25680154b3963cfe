// The remote mode of the performance log: the figures go to the local monitoring agent as three groups of metrics.
#include "Profiling/PerformanceLog.h"

namespace tevra {

PerformanceLog::PerformanceLog(const PerformanceData& data, IMetricsClient& client)
    : data(data), mode(Mode::Remote), client(&client)
{
    client.Connect();
    ScheduleNextWrite();
}

void PerformanceLog::SendRemoteMetrics(int64_t now)
{
    if (!client) return;
    if (!client->IsConnected()) {
        // Figures that fall due while there is no connection are dropped. Connect does nothing while an attempt
        // is under way.
        if (now - lastConnectAttempt > ReconnectSeconds) {
            client->Connect();
            lastConnectAttempt = now;
        }
        return;
    }
    const CpuStats& cpu = data.Cpu();
    const NetworkStats& network = data.Network();
    const Metric frames[] = {{"fps", static_cast<float>(data.FrameRate())}};
    client->SendMetrics(now, frames, nullptr);
    const Metric rates[] = {{"received_KBps", network.ReceivedRate()}, {"sent_KBps", network.SentRate()}};
    client->SendMetrics(now, rates, "net");
    const Metric memory[] = {{"workingSet", cpu.MeanWorkingSetBytes()}, {"privateUsage", cpu.MeanPrivateUsageBytes()}};
    client->SendMetrics(now, memory, "memory");
}

}  // namespace tevra
