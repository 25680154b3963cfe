#pragma once
// Accepts NetworkDirect connections on one port of an adapter. Close cancels the provider's wait for a request and
// waits, for a bounded time, until the accepts in progress have left.

#include "Networking/Transport/NetworkConnectionListener.h"
#include "Networking/Transport/NetworkDirectProvider.h"

#include <atomic>
#include <memory>

namespace CloudTransportLayer {

class NetworkDirectAdapter;

class NetworkDirectConnectionListener final : public NetworkConnectionListener {
public:
    NetworkDirectConnectionListener(NetworkDirectAdapter* adapter, std::shared_ptr<NdListen> ndListen);
    ~NetworkDirectConnectionListener() override;

    NetworkConnection* Accept() override;
    void Close() override;
    NetworkAdapter* GetAdapter() override;

private:
    NetworkDirectAdapter* adapter;
    std::shared_ptr<NdListen> ndListen;
    std::atomic<int> activeAccepts{0};
    std::atomic<bool> closed{false};
};

}  // namespace CloudTransportLayer
