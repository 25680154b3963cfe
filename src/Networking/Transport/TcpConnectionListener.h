#pragma once
// Accepts TCP connections on a listening socket. Accept waits on the socket's accept event and on a close event,
// so that Close wakes a blocked Accept before the socket goes.

#include "Networking/Transport/NetworkAdapterLimits.h"
#include "Networking/Transport/NetworkConnectionListener.h"
#include "Networking/Transport/ScopedHandle.h"

#include <atomic>

namespace CloudTransportLayer {

class TcpConnectionListener final : public NetworkConnectionListener {
public:
    // Null when the socket's events cannot be set up.
    static TcpConnectionListener* Create(NetworkAdapter* adapter, SocketHandle socket,
                                         const NetworkAdapterLimits& limits);
    ~TcpConnectionListener() override;

    NetworkConnection* Accept() override;
    void Close() override;
    NetworkAdapter* GetAdapter() override { return adapter; }

private:
    TcpConnectionListener(NetworkAdapter* adapter, SocketHandle socket, ScopedHandle acceptEvent,
                          ScopedHandle closeEvent, const NetworkAdapterLimits& limits);

    NetworkAdapter* adapter;
    SocketHandle socket;
    NetworkAdapterLimits limits;
    ScopedHandle acceptEvent;
    ScopedHandle closeEvent;
    std::atomic<bool> closed{false};
    std::atomic<int> activeAccepts{0};
};

}  // namespace CloudTransportLayer
