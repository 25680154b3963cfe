#include "Networking/Transport/AdapterFactory.h"

#include "Common/Networking/ParseSocketAddress.h"
#include "Common/Utility/LoggerHolder.h"
#include "Networking/Transport/NetworkAdapterLimits.h"
#include "Networking/Transport/NetworkDirectAdapter.h"
#include "Networking/Transport/TcpAdapter.h"

#include <atomic>
#include <new>

namespace CloudTransportLayer {
namespace {

tevra::LoggerHolder logger(L"Pellix.Networking.Transport");

std::atomic<bool> useNetworkDirect{false};

}  // namespace

void SetUseNetworkDirect(bool use)
{
    useNetworkDirect.store(use);
}

bool GetUseNetworkDirect()
{
    return useNetworkDirect.load();
}

NetworkAdapter* CreateNetworkAdapter(const char* localAddress)
{
    SOCKADDR_INET address{};
    if (!tevra::ParseSocketAddress(localAddress, address, false)) return nullptr;
    if (GetUseNetworkDirect()) {
        if (NetworkAdapter* adapter = NetworkDirectAdapter::Create(address, DefaultNetworkAdapterLimits))
            return adapter;
        TEVRA_LOG_INFO(logger, L"No NetworkDirect provider serves %S; using TCP.", localAddress);
    }
    try {
        return new TcpAdapter(address, DefaultNetworkAdapterLimits);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace CloudTransportLayer
