#pragma once
// A client of a monitoring agent: metric paths under a prefix that names this machine and process, metrics sent in
// groups stamped with a calendar time, and check results.

#include <cstdint>
#include <span>
#include <string>

namespace tevra {

// One value for SendMetrics; an element with an empty name is skipped.
struct Metric {
    char name[22];  // with its terminating zero
    float value;
};

enum class SensuState : uint32_t {
    Idle = 0,
    Connecting = 1,
    Ready = 2,          // connected, no message in flight
    AwaitingReply = 3,  // one message sent, its reply not yet in
};

class IMetricsClient {
public:
    virtual ~IMetricsClient() = default;

    virtual void SetRendererPrefix(int gpuIndex) = 0;
    // Leaves the prefix as it was when gameId is empty.
    virtual void SetGamePrefix(const std::string& gameId) = 0;
    virtual void SetLobbyPrefix() = 0;

    // Starts a connection attempt unless one is under way or the client is connected.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() = 0;
    virtual SensuState GetState() = 0;

    // Dropped, not queued, while not connected or without a prefix. group may be null.
    virtual void SendMetrics(int64_t time, std::span<const Metric> metrics, const char* group) = 0;
    // Dropped while not connected.
    virtual void SendCheck(const std::string& name, int status, const std::string& output) = 0;
};

}  // namespace tevra
