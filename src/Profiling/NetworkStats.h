#pragma once
// Throughput of the command stream: the transports' byte totals at the last update and their growth since the one
// before, in KiB per second. The in-process connection of local mode adds nothing, so there every figure stays 0.

#include "Profiling/SystemCounters.h"

#include <atomic>
#include <cstdint>

namespace tevra {

class NetworkStats {
public:
    explicit NetworkStats(SystemCounters& system);

    // Reads the process-wide totals (TransportBytesReceived, TransportBytesSent) and turns their growth into a rate.
    void UpdateReceived();
    void UpdateSent();

    uint64_t ReceivedTotal() const { return received.total; }
    uint64_t SentTotal() const { return sent.total; }
    float ReceivedRate() const { return received.rate; }
    float SentRate() const { return sent.rate; }

private:
    struct Direction {
        uint64_t total = 0;
        float rate = 0.0f;  // KiB per second
        double lastUpdate = 0.0;
    };

    double ElapsedSeconds() const;
    void Update(Direction& direction, const std::atomic<uint64_t>& counter);

    SystemCounters& system;
    double startSeconds;
    Direction sent;
    Direction received;
};

}  // namespace tevra
