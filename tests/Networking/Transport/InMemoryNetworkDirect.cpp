#include "InMemoryNetworkDirect.h"

#include <ws2tcpip.h>

#include <chrono>
#include <cstring>
#include <deque>

namespace fakes {
namespace {

using Lock = std::unique_lock<std::mutex>;

class MemConnector;
class MemEndpoint;

class MemCompletionQueue final : public NdCompletionQueue, public std::enable_shared_from_this<MemCompletionQueue> {
public:
    explicit MemCompletionQueue(std::shared_ptr<Fabric> fabric) : fabric(std::move(fabric)) {}

    size_t GetResults(NdResult** results, size_t capacity) override
    {
        Lock lock(fabric->mutex);
        size_t count = 0;
        while (count < capacity && !finished.empty()) {
            results[count++] = finished.front();
            finished.pop_front();
        }
        return count;
    }
    void SetSignal(NdSignal* newSignal) override
    {
        Lock lock(fabric->mutex);
        signal = newSignal;
    }
    // Under the fabric's mutex.
    void Finish(NdResult* result, NdStatus status, uint64_t bytes)
    {
        result->status = status;
        result->bytesTransferred = bytes;
        finished.push_back(result);
        if (signal) signal->Raise();
    }

private:
    std::shared_ptr<Fabric> fabric;
    std::deque<NdResult*> finished;
    NdSignal* signal = nullptr;
};

class MemWindow final : public NdMemoryWindow {
public:
    MemWindow(std::shared_ptr<Fabric> fabric, uint32_t token) : fabric(std::move(fabric)), token(token) {}
    ~MemWindow() override
    {
        Lock lock(fabric->mutex);
        fabric->windows.erase(token);
    }
    std::shared_ptr<Fabric> fabric;
    uint32_t token;
};

bool Covers(Fabric& fabric, const NdScatterGather& piece)
{
    auto found = fabric.registrations.find(piece.registration);
    if (found == fabric.registrations.end()) return false;
    auto* start = static_cast<std::byte*>(piece.address);
    return start >= found->second.base && start + piece.length <= found->second.base + found->second.length;
}

class MemEndpoint final : public NdEndpoint {
public:
    MemEndpoint(std::shared_ptr<Fabric> fabric, std::shared_ptr<MemCompletionQueue> queue)
        : fabric(std::move(fabric)), queue(std::move(queue))
    {
    }
    ~MemEndpoint() override;

    bool Send(NdResult* result, const NdScatterGather& piece) override
    {
        Lock lock(fabric->mutex);
        fabric->sendLengths.push_back(piece.length);
        if (fabric->refuseSendPosts || !peer || !Covers(*fabric, piece)) return false;
        if (fabric->sendsBeforeFailedCompletion == 0) {
            fabric->sendsBeforeFailedCompletion = -1;
            queue->Finish(result, NdStatus::Failed, 0);
            return true;
        }
        if (fabric->sendsBeforeFailedCompletion > 0) --fabric->sendsBeforeFailedCompletion;
        auto* bytes = static_cast<std::byte*>(piece.address);
        peer->Arrive(std::vector<std::byte>(bytes, bytes + piece.length));
        queue->Finish(result, NdStatus::Success, piece.length);
        return true;
    }

    bool Receive(NdResult* result, const NdScatterGather& piece) override
    {
        Lock lock(fabric->mutex);
        if (disconnected || !Covers(*fabric, piece)) return false;
        posted.push_back({result, piece});
        DeliverWaiting();
        return true;
    }

    bool Bind(NdResult* result, uint64_t registration, NdMemoryWindow& window, const void* buffer, size_t length,
              NdMemoryWindowDescriptor* descriptor) override
    {
        Lock lock(fabric->mutex);
        NdScatterGather piece{const_cast<void*>(buffer), uint32_t(length), registration};
        if (!Covers(*fabric, piece)) return false;
        auto& memWindow = static_cast<MemWindow&>(window);
        auto* base = static_cast<std::byte*>(const_cast<void*>(buffer));
        fabric->windows[memWindow.token] = {base, length};
        *descriptor = {uint64_t(reinterpret_cast<uintptr_t>(base)), length, memWindow.token};
        queue->Finish(result, NdStatus::Success, 0);
        return true;
    }

    bool Write(NdResult* result, const NdScatterGather& piece, const NdMemoryWindowDescriptor& remote,
               uint64_t offset) override
    {
        Lock lock(fabric->mutex);
        if (!peer || !Covers(*fabric, piece)) return false;
        auto found = fabric->windows.find(remote.token);
        bool allowed = found != fabric->windows.end() &&
                       uint64_t(reinterpret_cast<uintptr_t>(found->second.base)) == remote.base &&
                       found->second.length == remote.length && offset <= remote.length &&
                       piece.length <= remote.length - offset;
        if (!allowed) {
            queue->Finish(result, NdStatus::AccessDenied, 0);
            return true;
        }
        std::memcpy(found->second.base + offset, piece.address, piece.length);
        queue->Finish(result, NdStatus::Success, piece.length);
        return true;
    }

    // Under the fabric's mutex.
    void Arrive(std::vector<std::byte> bytes)
    {
        waiting.push_back(std::move(bytes));
        DeliverWaiting();
    }
    void Flush()
    {
        disconnected = true;
        waiting.clear();
        for (Posted& receive : posted) queue->Finish(receive.result, NdStatus::Cancelled, 0);
        posted.clear();
        peer = nullptr;
    }

    MemEndpoint* peer = nullptr;
    MemConnector* connector = nullptr;

private:
    struct Posted {
        NdResult* result;
        NdScatterGather piece;
    };

    void DeliverWaiting()
    {
        while (!waiting.empty() && !posted.empty()) {
            Posted receive = posted.front();
            posted.pop_front();
            std::vector<std::byte> bytes = std::move(waiting.front());
            waiting.pop_front();
            if (bytes.size() > receive.piece.length) {
                queue->Finish(receive.result, NdStatus::BufferTooSmall, 0);
                continue;
            }
            std::memcpy(receive.piece.address, bytes.data(), bytes.size());
            queue->Finish(receive.result, NdStatus::Success, bytes.size());
        }
    }

public:
    std::shared_ptr<Fabric> fabric;

private:
    std::shared_ptr<MemCompletionQueue> queue;
    std::deque<Posted> posted;
    std::deque<std::vector<std::byte>> waiting;
    bool disconnected = false;
};

struct Request {
    MemConnector* client;
    SOCKADDR_INET clientAddress;
    bool done = false;
    bool accepted = false;
};

}  // namespace

class MemListen final : public NdListen {
public:
    MemListen(std::shared_ptr<Fabric> fabric, uint16_t port) : fabric(std::move(fabric)), port(port) {}
    ~MemListen() override
    {
        Lock lock(fabric->mutex);
        fabric->listens.erase(port);
        for (Request* request : requests) request->done = true;
        fabric->changed.notify_all();
    }

    bool GetConnectionRequest(NdConnector& connector) override;
    void Cancel() override
    {
        Lock lock(fabric->mutex);
        cancelled = true;
        fabric->changed.notify_all();
    }

    std::shared_ptr<Fabric> fabric;
    uint16_t port;
    std::deque<Request*> requests;
    bool cancelled = false;
};

namespace {

class MemConnector final : public NdConnector {
public:
    MemConnector(std::shared_ptr<Fabric> fabric, SOCKADDR_INET address) : fabric(std::move(fabric)), address(address) {}
    ~MemConnector() override
    {
        Lock lock(fabric->mutex);
        EndUnderLock();
        if (ownEndpoint) ownEndpoint->connector = nullptr;
    }

    bool Connect(NdEndpoint& endpoint, const sockaddr_in& remote, int protocol, uint16_t) override
    {
        Lock lock(fabric->mutex);
        auto found = fabric->listens.find(remote.sin_port);
        if (found == fabric->listens.end() || protocol != 234) return false;
        if (ownEndpoint != &static_cast<MemEndpoint&>(endpoint)) return false;
        Request request{this, address};
        found->second->requests.push_back(&request);
        fabric->changed.notify_all();
        bool answered = fabric->changed.wait_for(lock, std::chrono::seconds(10), [&] { return request.done; });
        if (!answered) {
            for (auto& [port, listen] : fabric->listens) std::erase(listen->requests, &request);
            return false;
        }
        return request.accepted;
    }
    bool GetConnectionData(uint32_t* inbound, uint32_t* outbound) override
    {
        *inbound = 0;
        *outbound = 0;
        return true;
    }
    bool CompleteConnect() override
    {
        Lock lock(fabric->mutex);
        return connected;
    }
    bool Accept(NdEndpoint& endpoint) override
    {
        Lock lock(fabric->mutex);
        if (!request || ownEndpoint != &static_cast<MemEndpoint&>(endpoint) || !request->client->ownEndpoint)
            return false;
        peer = request->client;
        peerAddress = request->clientAddress;
        peer->peer = this;
        ownEndpoint->peer = peer->ownEndpoint;
        peer->ownEndpoint->peer = ownEndpoint;
        connected = peer->connected = true;
        request->accepted = request->done = true;
        request = nullptr;
        fabric->changed.notify_all();
        return true;
    }
    bool GetPeerAddress(SOCKADDR_INET* out) override
    {
        Lock lock(fabric->mutex);
        if (!connected) return false;
        *out = peerAddress;
        return true;
    }
    bool IsConnected() override
    {
        Lock lock(fabric->mutex);
        return connected;
    }
    void SetDisconnectSignal(NdSignal* signal) override
    {
        Lock lock(fabric->mutex);
        disconnectSignal = signal;
    }
    bool Disconnect() override
    {
        Lock lock(fabric->mutex);
        EndUnderLock();
        return true;
    }

    Request* request = nullptr;
    MemEndpoint* ownEndpoint = nullptr;

private:
    void EndUnderLock()
    {
        if (!connected) return;
        MemConnector* other = peer;
        for (MemConnector* side : {this, other}) {
            if (!side) continue;
            side->connected = false;
            if (side->ownEndpoint) side->ownEndpoint->Flush();
            if (side->disconnectSignal) side->disconnectSignal->Raise();
            side->peer = nullptr;
        }
    }

    std::shared_ptr<Fabric> fabric;
    SOCKADDR_INET address;
    SOCKADDR_INET peerAddress{};
    MemConnector* peer = nullptr;
    NdSignal* disconnectSignal = nullptr;
    bool connected = false;
};

class MemAdapter final : public NdAdapter {
public:
    MemAdapter(std::shared_ptr<Fabric> fabric, SOCKADDR_INET address) : fabric(std::move(fabric)), address(address) {}

    NdAdapterInfo Query() override { return {1, uint64_t{1} << 32, 256}; }
    std::shared_ptr<NdCompletionQueue> CreateCompletionQueue(size_t) override
    {
        return std::make_shared<MemCompletionQueue>(fabric);
    }
    std::shared_ptr<NdConnector> CreateConnector() override { return std::make_shared<MemConnector>(fabric, address); }
    std::shared_ptr<NdEndpoint> CreateEndpoint(NdConnector& connector, NdCompletionQueue& inbound, NdCompletionQueue&,
                                               size_t, size_t) override
    {
        auto endpoint =
            std::make_shared<MemEndpoint>(fabric, static_cast<MemCompletionQueue&>(inbound).shared_from_this());
        Lock lock(fabric->mutex);
        auto& memConnector = static_cast<MemConnector&>(connector);
        memConnector.ownEndpoint = endpoint.get();
        endpoint->connector = &memConnector;
        return endpoint;
    }
    bool RegisterMemory(void* buffer, size_t length, uint64_t* registration) override
    {
        Lock lock(fabric->mutex);
        if (fabric->refuseRegistrations) return false;
        *registration = fabric->nextRegistration++;
        fabric->registrations[*registration] = {static_cast<std::byte*>(buffer), length};
        return true;
    }
    bool DeregisterMemory(uint64_t registration) override
    {
        Lock lock(fabric->mutex);
        return fabric->registrations.erase(registration) == 1;
    }
    std::shared_ptr<NdMemoryWindow> CreateMemoryWindow(NdResult*) override
    {
        Lock lock(fabric->mutex);
        return std::make_shared<MemWindow>(fabric, fabric->nextToken++);
    }
    std::shared_ptr<NdListen> Listen(int, int protocol, uint16_t port, uint16_t* assignedPort) override
    {
        Lock lock(fabric->mutex);
        if (protocol != 234 || fabric->listens.count(port)) return nullptr;
        auto listen = std::make_shared<MemListen>(fabric, port);
        fabric->listens[port] = listen.get();
        *assignedPort = port;
        return listen;
    }

private:
    std::shared_ptr<Fabric> fabric;
    SOCKADDR_INET address;
};

MemEndpoint::~MemEndpoint()
{
    Lock lock(fabric->mutex);
    if (peer) peer->peer = nullptr;
    if (connector) connector->ownEndpoint = nullptr;
}

}  // namespace

bool MemListen::GetConnectionRequest(NdConnector& connector)
{
    Lock lock(fabric->mutex);
    fabric->changed.wait(lock, [&] { return cancelled || !requests.empty(); });
    if (cancelled) return false;
    static_cast<MemConnector&>(connector).request = requests.front();
    requests.pop_front();
    return true;
}

std::shared_ptr<NdAdapter> InMemoryProvider::OpenAdapter(const SOCKADDR_INET& address)
{
    return std::make_shared<MemAdapter>(fabric, address);
}

SOCKADDR_INET Ipv4Address(const char* text)
{
    SOCKADDR_INET address{};
    address.si_family = AF_INET;
    inet_pton(AF_INET, text, &address.Ipv4.sin_addr);
    return address;
}

}  // namespace fakes
