#pragma once
// Accepts the connections that peers make to one adapter.

namespace CloudTransportLayer {

class NetworkAdapter;
class NetworkConnection;

class NetworkConnectionListener {
public:
    // Blocks for the next peer; a new connection owned by the caller, or null when accepting fails.
    virtual NetworkConnection* Accept() = 0;
    // Stops listening; an Accept that is blocked returns null.
    virtual void Close() = 0;
    virtual ~NetworkConnectionListener() = default;
    virtual NetworkAdapter* GetAdapter() = 0;
};

}  // namespace CloudTransportLayer
