/*
 * Finds the RDMA adapter behind a local address and makes connections and listeners on it. Create
 * walks the providers' address lists until one opens an adapter. Connect gets a queue, connector
 * and endpoint from CreateObjects, runs the handshake in two steps and moves all three into a
 * NetworkDirectConnection, which holds them from then on. Refused steps and failed allocations
 * both come back as null.
 */
#include "Networking/Transport/NetworkDirectAdapter.h"

#include "Networking/Transport/NetworkDirectConnection.h"
#include "Networking/Transport/NetworkDirectConnectionListener.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace CloudTransportLayer {
namespace {

// Twice EndpointEntries: the endpoint is given 128 entries two times over and reports to a single
// queue, 128 + 128 = 256. Change the two together.
constexpr size_t CompletionQueueEntries = 256;
constexpr size_t EndpointEntries = 128;

// Ports are ignored; other families never match.
bool SameHost(const SOCKADDR_INET& a, const SOCKADDR_INET& b)
{
    if (a.si_family != b.si_family) return false;
    if (a.si_family == AF_INET) return std::memcmp(&a.Ipv4.sin_addr, &b.Ipv4.sin_addr, 4) == 0;
    // Only the 16 address bytes are compared, so one link-local address under two scope ids counts
    // as the same host.
    if (a.si_family == AF_INET6) return std::memcmp(&a.Ipv6.sin6_addr, &b.Ipv6.sin6_addr, 16) == 0;
    return false;
}

}  // namespace

NetworkDirectAdapter* NetworkDirectAdapter::Create(const SOCKADDR_INET& localAddress,
                                                   const NetworkAdapterLimits& limits)
{
    try {
        for (const std::shared_ptr<NdProvider>& provider : GetNetworkDirectProviders()) {
            for (const SOCKADDR_INET& served : provider->QueryAddressList()) {
                if (!SameHost(served, localAddress)) continue;
                // A provider that opens nothing does not end the search; the next matching address
                // is tried.
                if (std::shared_ptr<NdAdapter> ndAdapter = provider->OpenAdapter(served))
                    return new NetworkDirectAdapter(std::move(ndAdapter), limits);
            }
        }
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

NetworkDirectAdapter::NetworkDirectAdapter(std::shared_ptr<NdAdapter> ndAdapter, const NetworkAdapterLimits& limits)
    : ndAdapter(std::move(ndAdapter)), limits(limits)
{
    // The parameter of the same name has been moved from, so the query must go through the member.
    adapterInfo = this->ndAdapter->Query();
}

bool NetworkDirectAdapter::CreateObjects(Objects& objects)
{
    // Objects made before a failing step stay in objects and are released with it.
    objects.completionQueue = ndAdapter->CreateCompletionQueue(CompletionQueueEntries);
    if (!objects.completionQueue) return false;
    objects.connector = ndAdapter->CreateConnector();
    if (!objects.connector) return false;
    // One queue serves both directions.
    objects.endpoint = ndAdapter->CreateEndpoint(*objects.connector, *objects.completionQueue, *objects.completionQueue,
                                                 EndpointEntries, EndpointEntries);
    return objects.endpoint != nullptr;
}

NetworkConnection* NetworkDirectAdapter::Connect(const char* address, uint16_t port)
{
    sockaddr_in server{};
    server.sin_family = AF_INET;
    // inet_pton resolves no names: "localhost" yields 0 and so null.
    if (!address || inet_pton(AF_INET, address, &server.sin_addr) != 1) return nullptr;
    server.sin_port = port;  // unswapped, as the listening side passes it
    try {
        Objects objects;
        if (!CreateObjects(objects)) return nullptr;
        if (!objects.connector->Connect(*objects.endpoint, server, Protocol, 0)) {
            std::fputs("Cannot connect to Server\n", stdout);
            return nullptr;
        }
        uint32_t inboundReadLimit = 0;
        uint32_t outboundReadLimit = 0;
        if (!objects.connector->GetConnectionData(&inboundReadLimit, &outboundReadLimit) ||
            !objects.connector->CompleteConnect()) {
            // The connector has already connected at this point, so giving up has to disconnect
            // it.
            objects.connector->Disconnect();
            return nullptr;
        }
        NetworkDirectConnection* connection =
            NetworkDirectConnection::Create(this, ndAdapter, std::move(objects.connector), std::move(objects.endpoint),
                                            std::move(objects.completionQueue), limits);
        if (connection) std::fputs("Connected To Server\n", stdout);
        return connection;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

NetworkConnectionListener* NetworkDirectAdapter::Listen(uint16_t port)
{
    try {
        uint16_t assigned = 0;
        std::shared_ptr<NdListen> listen = ndAdapter->Listen(0, Protocol, port, &assigned);
        // If port 5000 is asked for and 5001 assigned, the result is null and the listen object is
        // released on return.
        if (!listen || assigned != port) return nullptr;
        return new NetworkDirectConnectionListener(this, std::move(listen));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace CloudTransportLayer
