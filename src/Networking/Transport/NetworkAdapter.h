#pragma once
// A transport: it makes connections to a peer and listeners for peers. Owned by whoever created it and destroyed
// through its virtual destructor, after every connection and listener it made.

#include <cstdint>
#include <string>

namespace CloudTransportLayer {

class NetworkConnection;
class NetworkConnectionListener;

class NetworkAdapter {
public:
    // A new connection owned by the caller, or null when none can be made.
    virtual NetworkConnection* Connect(const char* address, uint16_t port) = 0;
    // A listener owned by the caller (the in-process adapter's is its own), or null on failure.
    virtual NetworkConnectionListener* Listen(uint16_t port) = 0;
    virtual ~NetworkAdapter() = default;
    virtual uint64_t GetMaxTransmissionSize() = 0;
    // The command buffer derives its default block size from this.
    virtual uint64_t GetMaxReceptionSize() = 0;
    virtual bool IsSendDisabled() { return false; }
    virtual std::string GetName() = 0;
};

}  // namespace CloudTransportLayer
