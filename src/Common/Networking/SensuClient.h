#pragma once
// Sends metrics and check results to the local monitoring agent on TCP port 3030, one message at a time: each
// waits for the agent's reply (any bytes) before the next goes out. The socket manager thread runs the socket's
// callback; the profiling thread connects and sends.
//
// Lock order: the socket's lock, then the client's lock. Connect and Disconnect run whole under the socket's lock, so
// a tick cannot close a socket that an attempt is filling; nothing takes the socket's lock (a send, a close) while it
// holds the client's lock.

#include "Common/Networking/CriticalSection.h"
#include "Common/Networking/IMetricsClient.h"
#include "Common/Networking/Socket.h"
#include "Common/Utility/Timers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tevra {

class SensuClient final : public IMetricsClient {
public:
    static constexpr uint16_t DefaultPort = 3030;
    // Every message is at most this long; a longer one is dropped whole.
    static constexpr size_t MaxMessageLength = 1023;
    // Messages that wait behind an unanswered one; beyond this the oldest are dropped.
    static constexpr size_t MaxQueuedMessages = 64;
    static constexpr double ConnectTimeoutSeconds = 2.0;

    // The process's client, made on first use. It is never destroyed: at exit its locks may belong to threads that
    // the process has already killed.
    static SensuClient& Get();

    // A client of the agent on 127.0.0.1 at port.
    explicit SensuClient(uint16_t port = DefaultPort);
    ~SensuClient() override;
    SensuClient(const SensuClient&) = delete;
    SensuClient& operator=(const SensuClient&) = delete;

    void SetRendererPrefix(int gpuIndex) override;
    void SetGamePrefix(const std::string& gameId) override;
    void SetLobbyPrefix() override;
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    SensuState GetState() override { return state.load(std::memory_order_relaxed); }
    void SendMetrics(int64_t time, std::span<const Metric> metrics, const char* group) override;
    void SendCheck(const std::string& name, int status, const std::string& output) override;

    std::string Prefix();

private:
    static void OnReceiveSocketCallback(eSocketStatus status, void* context);
    void OnSocketStatus(eSocketStatus status);
    // False when the state is already that; entering Ready sends the next queued message.
    bool SetState(SensuState next);
    void EnqueueMessage(std::string message);
    // Takes the front message under the lock when Ready, and sends it after leaving the lock.
    void SendNextMessage();
    void SetPrefix(std::string text);

    Socket socket;
    uint16_t port;
    PerfTimeout connectTimeout;
    std::atomic<SensuState> state{SensuState::Idle};
    CriticalSection lock;  // guards state changes, queue and prefix
    std::deque<std::string> queue;
    std::string prefix;
};

}  // namespace tevra
