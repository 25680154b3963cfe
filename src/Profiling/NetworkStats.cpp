#include "Profiling/NetworkStats.h"

#include "Common/Utility/ProcessCounters.h"

namespace tevra {

NetworkStats::NetworkStats(SystemCounters& system) : system(system), startSeconds(system.Seconds())
{
    sent.lastUpdate = received.lastUpdate = ElapsedSeconds();
}

double NetworkStats::ElapsedSeconds() const
{
    return system.Seconds() - startSeconds;
}

void NetworkStats::UpdateReceived()
{
    Update(received, TransportBytesReceived);
}

void NetworkStats::UpdateSent()
{
    Update(sent, TransportBytesSent);
}

void NetworkStats::Update(Direction& direction, const std::atomic<uint64_t>& counter)
{
    uint64_t total = counter.load(std::memory_order_relaxed);
    double now = ElapsedSeconds();
    double interval = now - direction.lastUpdate;
    // The totals never shrink; the difference is taken unsigned all the same.
    if (interval > 0.0) {
        direction.rate = static_cast<float>((1.0 / 1024.0) / interval) * static_cast<float>(total - direction.total);
    }
    direction.lastUpdate = now;
    direction.total = total;
}

}  // namespace tevra
