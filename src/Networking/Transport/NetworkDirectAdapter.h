#pragma once
// The NetworkDirect transport's adapter: an RDMA adapter of a provider that serves the local address. IPv4 only;
// connections have no send credits.

#include "Networking/Transport/NetworkAdapter.h"
#include "Networking/Transport/NetworkAdapterLimits.h"
#include "Networking/Transport/NetworkDirectProvider.h"

#include <memory>

namespace CloudTransportLayer {

class NetworkDirectAdapter final : public NetworkAdapter {
public:
    // The connection protocol number both sides use.
    static constexpr int Protocol = 234;

    // The first adapter that a registered provider opens for localAddress, or null.
    static NetworkDirectAdapter* Create(const SOCKADDR_INET& localAddress, const NetworkAdapterLimits& limits);
    NetworkDirectAdapter(std::shared_ptr<NdAdapter> ndAdapter, const NetworkAdapterLimits& limits);

    // address must be dotted IPv4 text; the port goes to the provider unswapped.
    NetworkConnection* Connect(const char* address, uint16_t port) override;
    NetworkConnectionListener* Listen(uint16_t port) override;
    uint64_t GetMaxTransmissionSize() override { return limits.transmission.maxBytes; }
    uint64_t GetMaxReceptionSize() override { return limits.reception.maxBytes; }
    std::string GetName() override { return "NetworkDirect"; }

    // The completion queue, connector and endpoint of one connection, as Connect and Accept make them.
    struct Objects {
        std::shared_ptr<NdCompletionQueue> completionQueue;
        std::shared_ptr<NdConnector> connector;
        std::shared_ptr<NdEndpoint> endpoint;
    };
    bool CreateObjects(Objects& objects);
    const std::shared_ptr<NdAdapter>& Device() const { return ndAdapter; }
    const NetworkAdapterLimits& Limits() const { return limits; }

private:
    std::shared_ptr<NdAdapter> ndAdapter;
    NdAdapterInfo adapterInfo;
    NetworkAdapterLimits limits;
};

}  // namespace CloudTransportLayer
