#pragma once
// An RDMA provider that lives in memory, for the NetworkDirect transport's tests: adapters of one fabric connect
// through listens found by port, sends land in the peer's posted receives (or wait for one), remote writes go
// through memory windows found by token, and disconnecting flushes the receives of both sides as cancelled. Posted
// operations finish at once, on the posting thread. Knobs let a test refuse registrations or fail sends.

#include "Networking/Transport/NetworkDirectProvider.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace fakes {

using namespace CloudTransportLayer;

class MemListen;

struct Fabric {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<uint16_t, MemListen*> listens;
    struct Window {
        std::byte* base;
        uint64_t length;
    };
    std::map<uint32_t, Window> windows;
    uint32_t nextToken = 1;
    struct Registration {
        std::byte* base;
        size_t length;
    };
    std::map<uint64_t, Registration> registrations;
    uint64_t nextRegistration = 1;

    // Knobs and records, under mutex.
    bool refuseRegistrations = false;
    int sendsBeforeFailedCompletion = -1;  // that many sends finish well, the next one with NdStatus::Failed
    bool refuseSendPosts = false;
    std::vector<uint32_t> sendLengths;  // of every send posted, in order
};

class InMemoryProvider final : public NdProvider {
public:
    InMemoryProvider(std::shared_ptr<Fabric> fabric, std::vector<SOCKADDR_INET> addresses)
        : fabric(std::move(fabric)), addresses(std::move(addresses))
    {
    }
    std::vector<SOCKADDR_INET> QueryAddressList() override { return addresses; }
    std::shared_ptr<NdAdapter> OpenAdapter(const SOCKADDR_INET& address) override;

private:
    std::shared_ptr<Fabric> fabric;
    std::vector<SOCKADDR_INET> addresses;
};

SOCKADDR_INET Ipv4Address(const char* text);

}  // namespace fakes
