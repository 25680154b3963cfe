#pragma once
// The RDMA provider interface that the NetworkDirect transport is written against: a small interface of our own
// with the objects of a version 1 service provider (provider, adapter, connector, endpoint, completion queue,
// listen object and memory window). Nothing in the library implements it for real hardware; the adapter factory
// uses only providers that have been handed to SetNetworkDirectProviders.
//
// Operations that the transport waits for (connecting, accepting, registering, disconnecting) return when they are
// done. Posted operations (sends, receives, binds, remote writes) return whether they were posted and later hand
// their result record, filled in, back through the completion queue named when the endpoint was made.

#include <winsock2.h>
#include <ws2ipdef.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace CloudTransportLayer {

enum class NdStatus : int32_t {
    Success,
    Cancelled,       // a posted receive flushed by a disconnect
    BufferTooSmall,  // a message larger than the receive it landed in
    AccessDenied,    // a remote write outside the peer's memory window, or with a stale descriptor
    Disconnected,
    Failed,
};

// The record of one posted operation. The completion queue hands back its address, by which the poster knows
// which operation finished.
struct NdResult {
    NdStatus status = NdStatus::Success;
    uint64_t bytesTransferred = 0;
};

struct NdScatterGather {
    void* address;
    uint32_t length;
    uint64_t registration;  // of the registered memory that holds address
};

// What a peer needs to write into a memory window: sent to it as these 20 bytes.
#pragma pack(push, 1)
struct NdMemoryWindowDescriptor {
    uint64_t base;
    uint64_t length;
    uint32_t token;
};
#pragma pack(pop)
static_assert(sizeof(NdMemoryWindowDescriptor) == 20);

struct NdAdapterInfo {
    uint32_t version = 1;
    uint64_t maxRegistrationBytes = 0;
    uint32_t maxCompletionQueueDepth = 0;
};

// Raised by a provider, from any thread, when something a waiter may want has happened: a result was queued, or
// the connection went. Raising takes only a lock of the raised object's own, so a provider may raise under its locks.
class NdSignal {
public:
    virtual void Raise() = 0;

protected:
    ~NdSignal() = default;
};

class NdCompletionQueue {
public:
    virtual ~NdCompletionQueue() = default;
    // Moves up to capacity finished results out, oldest first; the count.
    virtual size_t GetResults(NdResult** results, size_t capacity) = 0;
    // From now on raises signal after each result it queues; null stops it, and no raise is running once it returns.
    virtual void SetSignal(NdSignal* signal) = 0;
};

class NdMemoryWindow {
public:
    virtual ~NdMemoryWindow() = default;
};

class NdEndpoint {
public:
    virtual ~NdEndpoint() = default;
    virtual bool Send(NdResult* result, const NdScatterGather& piece) = 0;
    // Receives complete in the order they were posted.
    virtual bool Receive(NdResult* result, const NdScatterGather& piece) = 0;
    // Opens window over [buffer, buffer + length) of a registration for the peer's remote writes. descriptor is
    // filled before Bind returns; the result only reports the binding.
    virtual bool Bind(NdResult* result, uint64_t registration, NdMemoryWindow& window, const void* buffer,
                      size_t length, NdMemoryWindowDescriptor* descriptor) = 0;
    // Writes piece into the peer's window at offset.
    virtual bool Write(NdResult* result, const NdScatterGather& piece, const NdMemoryWindowDescriptor& remote,
                       uint64_t offset) = 0;
};

class NdConnector {
public:
    virtual ~NdConnector() = default;
    // The port field is used as given, with no byte swapping: both sides pass their number the same way.
    virtual bool Connect(NdEndpoint& endpoint, const sockaddr_in& remote, int protocol, uint16_t localPort) = 0;
    virtual bool GetConnectionData(uint32_t* inboundReadLimit, uint32_t* outboundReadLimit) = 0;
    virtual bool CompleteConnect() = 0;
    // Accepts the connection request that NdListen::GetConnectionRequest gave this connector.
    virtual bool Accept(NdEndpoint& endpoint) = 0;
    virtual bool GetPeerAddress(SOCKADDR_INET* address) = 0;
    // True until the peer or this side disconnects; signal is raised when that happens (null: no signal, as above).
    virtual bool IsConnected() = 0;
    virtual void SetDisconnectSignal(NdSignal* signal) = 0;
    // Ends the connection; every operation still posted on its endpoint is finished when it returns.
    virtual bool Disconnect() = 0;
};

class NdListen {
public:
    virtual ~NdListen() = default;
    // Waits for the next peer and attaches its request to connector; false once cancelled.
    virtual bool GetConnectionRequest(NdConnector& connector) = 0;
    // Ends every wait for a request, now and later.
    virtual void Cancel() = 0;
};

class NdAdapter {
public:
    virtual ~NdAdapter() = default;
    virtual NdAdapterInfo Query() = 0;
    virtual std::shared_ptr<NdCompletionQueue> CreateCompletionQueue(size_t entries) = 0;
    virtual std::shared_ptr<NdConnector> CreateConnector() = 0;
    virtual std::shared_ptr<NdEndpoint> CreateEndpoint(NdConnector& connector, NdCompletionQueue& inbound,
                                                       NdCompletionQueue& outbound, size_t inboundEntries,
                                                       size_t outboundEntries) = 0;
    virtual bool RegisterMemory(void* buffer, size_t length, uint64_t* registration) = 0;
    virtual bool DeregisterMemory(uint64_t registration) = 0;
    virtual std::shared_ptr<NdMemoryWindow> CreateMemoryWindow(NdResult* invalidateResult) = 0;
    // assignedPort receives the port actually listened on.
    virtual std::shared_ptr<NdListen> Listen(int backlog, int protocol, uint16_t port, uint16_t* assignedPort) = 0;
};

class NdProvider {
public:
    virtual ~NdProvider() = default;
    virtual std::vector<SOCKADDR_INET> QueryAddressList() = 0;
    virtual std::shared_ptr<NdAdapter> OpenAdapter(const SOCKADDR_INET& address) = 0;
};

// The providers that CreateNetworkAdapter may try, in order; set by start-up code or a test, copied out under a lock.
void SetNetworkDirectProviders(std::vector<std::shared_ptr<NdProvider>> providers);
std::vector<std::shared_ptr<NdProvider>> GetNetworkDirectProviders();

}  // namespace CloudTransportLayer
