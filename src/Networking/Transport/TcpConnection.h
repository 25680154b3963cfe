#pragma once
// A session's connection over one TCP socket. Messages travel in frames behind a TcpFrameHeader; the peer's pings
// give send credits (two at most) and are answered with pongs, and our pings measure the latency. A reception
// thread reads the socket. A transmission thread writes every frame in the order it was handed over, as one
// gathered send straight from the message memory: a send started by a caller's thread would be cancelled when that
// thread ends, and this way the sender, the game's credit wait and the reception thread never interleave.

#include "Networking/Transport/NetworkAdapterLimits.h"
#include "Networking/Transport/NetworkConnection.h"
#include "Networking/Transport/ScopedHandle.h"
#include "Networking/Transport/TcpFrameHeader.h"

#include <cstddef>
#include <memory>

namespace CloudTransportLayer {

class TcpChannel;

class TcpConnection final : public NetworkConnection {
public:
    // A received message: this object and its payload in one block of message memory.
    class InboundMessage final : public ReceptionBuffer {
    public:
        // Null when no memory can be had.
        static InboundMessage* Create(const TcpFrameHeader& header);
        void Destroy();

        void* GetData(uint64_t* size) override;
        std::byte* Payload() { return reinterpret_cast<std::byte*>(this + 1); }

        TcpFrameHeader header;
        uint64_t payloadSize;

    private:
        explicit InboundMessage(const TcpFrameHeader& header) : header(header), payloadSize(header.size) {}
        ~InboundMessage() override = default;
    };

    // A message to send: this object, holding the frame header, and the payload in one block of message memory.
    // It waits in the transmission queue until the transmission thread has written it.
    class OutboundMessage final : public TransmissionBuffer {
    public:
        static OutboundMessage* Create(size_t capacity);
        void Destroy();

        void* GetData(uint64_t* size) override;
        std::byte* Payload() { return reinterpret_cast<std::byte*>(this + 1); }

        TcpFrameHeader header{};
        uint64_t capacity;
        OutboundMessage* nextQueued = nullptr;

    private:
        explicit OutboundMessage(size_t capacity) : capacity(capacity) {}
        ~OutboundMessage() override = default;
    };

    // Takes the connected socket over and starts both threads; without them it is not connected.
    TcpConnection(NetworkAdapter* adapter, SocketHandle socket, const NetworkAdapterLimits& limits);
    ~TcpConnection() override;

    bool IsConnected() override;
    ReceptionBuffer* Receive(bool wait, bool* frameEnd) override;
    bool ReleaseReceptionBuffer(ReceptionBuffer* buffer) override;
    double GetLatencyMs() override;
    TransmissionBuffer* AllocateTransmissionBuffer(size_t size, bool wait) override;
    bool Send(TransmissionBuffer* buffer, size_t size, bool frameEnd) override;
    void WaitForSendCredit() override;
    bool SendPing() override;
    NetworkAdapter* GetAdapter() override { return adapter; }

private:
    static DWORD WINAPI ReceptionThreadMain(void* parameter);
    static DWORD WINAPI TransmissionThreadMain(void* parameter);
    ScopedHandle StartThread(LPTHREAD_START_ROUTINE body);

    NetworkAdapter* adapter;
    std::shared_ptr<TcpChannel> channel;
    ScopedHandle receptionThread;
    ScopedHandle transmissionThread;
    NetworkAdapterLimits limits;
};

}  // namespace CloudTransportLayer
