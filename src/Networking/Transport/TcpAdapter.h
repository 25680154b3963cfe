#pragma once
// The TCP transport: connections and listeners on overlapped-capable IPv6 dual-stack sockets.

#include "Networking/Transport/NetworkAdapter.h"
#include "Networking/Transport/NetworkAdapterLimits.h"

#include <winsock2.h>
#include <ws2ipdef.h>

namespace CloudTransportLayer {

class TcpAdapter final : public NetworkAdapter {
public:
    // localAddress is kept but not used: TCP binds no local address.
    TcpAdapter(const SOCKADDR_INET& localAddress, const NetworkAdapterLimits& limits);

    NetworkConnection* Connect(const char* address, uint16_t port) override;
    NetworkConnectionListener* Listen(uint16_t port) override;
    uint64_t GetMaxTransmissionSize() override { return limits.transmission.maxBytes; }
    uint64_t GetMaxReceptionSize() override { return limits.reception.maxBytes; }
    std::string GetName() override { return "TCP"; }

private:
    SOCKADDR_INET localAddress;
    NetworkAdapterLimits limits;
};

}  // namespace CloudTransportLayer
