#pragma once
// A session's connection over an RDMA provider. All message memory is one region, registered once: N receive
// slots, the peer's memory-window descriptor, the marker word, M transmission slots, their flag words and our own
// descriptor. A message goes as one send of [u32 flag offset][u8 frame end][message][3 unused] from its slot into a
// receive slot the peer has posted. The peer, when it releases that receive, writes the marker "eerf" into our flag
// word through the memory window over our flags. Each side's first send is its descriptor.
//
// No credits and no latency: WaitForSendCredit returns at once, SendPing sends nothing.

#include "Networking/Transport/NetworkAdapterLimits.h"
#include "Networking/Transport/NetworkConnection.h"
#include "Networking/Transport/NetworkDirectBuffers.h"
#include "Networking/Transport/NetworkDirectProvider.h"
#include "Networking/Transport/RingQueue.h"
#include "Networking/Transport/SlimLock.h"

#include <atomic>
#include <memory>
#include <vector>

namespace CloudTransportLayer {

class NetworkDirectConnection final : public NetworkConnection, private NdSignal {
public:
    static constexpr uint32_t FreeFlag = 0x66726565;  // "eerf" in memory
    static constexpr uint32_t UsedFlag = 0x75736564;
    static constexpr size_t SlotHeaderBytes = 5;  // flag offset and frame-end byte
    static constexpr size_t SlotFramingBytes = 8;

    // Null when the region cannot be had, registered or opened to the peer: a connection without buffers is no
    // connection. The connection disconnects the connector when it goes.
    static NetworkDirectConnection* Create(NetworkAdapter* adapter, std::shared_ptr<NdAdapter> ndAdapter,
                                           std::shared_ptr<NdConnector> connector, std::shared_ptr<NdEndpoint> endpoint,
                                           std::shared_ptr<NdCompletionQueue> completionQueue,
                                           const NetworkAdapterLimits& limits);
    ~NetworkDirectConnection() override;

    bool IsConnected() override;
    ReceptionBuffer* Receive(bool wait, bool* frameEnd) override;
    bool ReleaseReceptionBuffer(ReceptionBuffer* buffer) override;
    // The buffer's capacity is the slot's size, whatever size asks for: a message is compressed into the slot.
    TransmissionBuffer* AllocateTransmissionBuffer(size_t size, bool wait) override;
    bool Send(TransmissionBuffer* buffer, size_t size, bool frameEnd) override;
    void WaitForSendCredit() override {}
    bool SendPing() override { return true; }
    NetworkAdapter* GetAdapter() override { return adapter; }

private:
    NetworkDirectConnection(NetworkAdapter* adapter, std::shared_ptr<NdAdapter> ndAdapter,
                            std::shared_ptr<NdConnector> connector, std::shared_ptr<NdEndpoint> endpoint,
                            std::shared_ptr<NdCompletionQueue> completionQueue, const NetworkAdapterLimits& limits);
    bool SetUp();

    // Raised by the provider and by completion processing: wakes a waiting receiver or allocator.
    void Raise() override;
    uint64_t SignalCount();
    void WaitForSignal(uint64_t seen, DWORD milliseconds);

    void Fail();
    // Takes the finished results off the queue; called under completionLock.
    void ProcessCompletions();
    void HandleResult(NdResult* result);
    bool PostReceive(size_t slot);
    bool TryClaim(size_t slot);
    void ReleaseClaim(size_t slot);
    std::atomic_ref<uint32_t> SlotFlag(size_t slot);

    NetworkAdapter* adapter;
    std::shared_ptr<NdAdapter> ndAdapter;
    std::shared_ptr<NdConnector> connector;
    std::shared_ptr<NdEndpoint> endpoint;
    std::shared_ptr<NdCompletionQueue> completionQueue;
    NetworkAdapterLimits limits;
    size_t receiveCount;
    size_t transmissionCount;
    uint64_t receiveMaxBytes;
    uint64_t transmissionMaxBytes;
    std::atomic<bool> failed{false};

    std::unique_ptr<std::byte[]> region;
    size_t regionBytes = 0;
    uint64_t regionHandle = 0;
    bool registered = false;

    std::vector<ReceptionBufferImpl> receiveBuffers;
    std::vector<std::byte*> receiveSlots;
    std::vector<NdScatterGather> receiveEntries;
    std::vector<NdResult> receiveResults;
    std::vector<NdResult> markerWriteResults;
    std::vector<uint8_t> receiveHandedOut;  // under completionLock: guards against a second release

    std::byte* markerWord = nullptr;
    NdScatterGather markerEntry{};
    std::byte* remoteDescriptorArea = nullptr;
    NdMemoryWindowDescriptor remoteDescriptor{};
    bool remoteDescriptorReady = false;
    NdResult descriptorReceiveResult;

    std::vector<TransmissionBufferImpl> transmissionBuffers;
    std::vector<std::byte*> transmissionSlots;
    std::vector<NdScatterGather> transmissionEntries;
    std::vector<NdResult> transmissionResults;
    std::byte* slotFlags = nullptr;
    std::byte* localDescriptor = nullptr;
    std::shared_ptr<NdMemoryWindow> window;
    // Private to this side: a slot is claimed from allocation until its send has finished, so that a marker that
    // comes late (after the send finished and the slot was claimed again) cannot hand it out twice.
    std::unique_ptr<std::atomic<bool>[]> slotClaimed;

    NdResult invalidateResult;
    NdResult bindResult;
    NdResult descriptorSendResult;
    uint64_t sendCount = 0;

    // One completion processor at a time: the sender's allocations and the receiver's receives both process.
    SlimLock completionLock;
    RingQueue<int32_t> readySlots;

    // Innermost: taken only to count and wait for signals, never while calling out.
    SlimLock signalLock;
    ConditionVariable signalled;
    uint64_t signals = 0;
};

}  // namespace CloudTransportLayer
