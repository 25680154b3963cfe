#pragma once
// The in-process transport of local mode: the game and the local renderer in one process exchange messages
// through connection pairs. One adapter serves the process; its embedded listener is what Listen returns.

#include "Networking/Transport/InProcessListener.h"
#include "Networking/Transport/NetworkAdapter.h"

namespace CloudTransportLayer {

class InProcessAdapter final : public NetworkAdapter {
public:
    static constexpr uint64_t MaxMessageBytes = 1400;

    InProcessAdapter() : listener(this) {}

    // Makes a connected pair and returns its client end; address and port are not used.
    NetworkConnection* Connect(const char* address, uint16_t port) override;
    // The embedded listener, the same object on every call and owned by the adapter.
    NetworkConnectionListener* Listen(uint16_t port) override;
    // The command buffer sizes its default block from this; larger messages still travel whole.
    uint64_t GetMaxTransmissionSize() override { return MaxMessageBytes; }
    uint64_t GetMaxReceptionSize() override { return MaxMessageBytes; }
    std::string GetName() override { return "KVT"; }

private:
    InProcessListener listener;
};

}  // namespace CloudTransportLayer
