#pragma once
// A transport connection in memory for tests of the layers above a transport: it keeps every message sent, hands
// out the messages a test queues, counts credit waits and can be broken, all under one lock so that a sender thread
// and the test may use it at once.

#include "Networking/Transport/NetworkConnection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace tests {

using Bytes = std::vector<uint8_t>;

class CaptureAdapter : public CloudTransportLayer::NetworkAdapter {
public:
    explicit CaptureAdapter(uint64_t maxReception = 0x800000) : maxReception(maxReception) {}
    CloudTransportLayer::NetworkConnection* Connect(const char*, uint16_t) override { return nullptr; }
    CloudTransportLayer::NetworkConnectionListener* Listen(uint16_t) override { return nullptr; }
    uint64_t GetMaxTransmissionSize() override { return maxReception; }
    uint64_t GetMaxReceptionSize() override { return maxReception; }
    std::string GetName() override { return "Capture"; }

private:
    uint64_t maxReception;
};

class CaptureConnection : public CloudTransportLayer::NetworkConnection {
public:
    struct SentMessage {
        Bytes message;
        bool frameEnd = false;
    };

    explicit CaptureConnection(CaptureAdapter* adapter) : adapter(adapter) {}
    ~CaptureConnection() override;

    // Test side.
    void Queue(Bytes message, bool frameEnd = false);
    void Break();
    std::vector<SentMessage> Sent();
    size_t CreditWaits();
    // Transmission buffers hold at most this many bytes, as on a transport with fixed slots.
    void LimitTransmission(size_t bytes);
    // Sends fail from now on.
    void RefuseSends();
    bool WaitForSent(size_t count, int timeoutMs = 10000);

    // The connection.
    bool IsConnected() override;
    CloudTransportLayer::ReceptionBuffer* Receive(bool wait, bool* frameEnd) override;
    bool ReleaseReceptionBuffer(CloudTransportLayer::ReceptionBuffer* buffer) override;
    CloudTransportLayer::TransmissionBuffer* AllocateTransmissionBuffer(size_t size, bool wait) override;
    bool Send(CloudTransportLayer::TransmissionBuffer* buffer, size_t size, bool frameEnd) override;
    void WaitForSendCredit() override;
    bool SendPing() override { return true; }
    CloudTransportLayer::NetworkAdapter* GetAdapter() override { return adapter; }

    // Buffers released without being handed out count here; a test expects 0.
    int strayBuffers = 0;

private:
    class Buffer;

    CaptureAdapter* adapter;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SentMessage> inbound;
    std::vector<SentMessage> sent;
    bool broken = false;
    bool refuse = false;
    size_t transmissionLimit = std::numeric_limits<size_t>::max();
    size_t creditWaits = 0;
    int outstanding = 0;
};

}  // namespace tests
