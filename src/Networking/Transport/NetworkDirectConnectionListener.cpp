/*
 * Turns incoming RDMA connection requests into NetworkConnection objects. Accept makes a fresh set
 * of provider objects, waits for a request, accepts it and hands the set to the connection it
 * creates. Close can run on another thread meanwhile: the two meet through the closed flag and the
 * count of running accepts.
 */
#include "Networking/Transport/NetworkDirectConnectionListener.h"

#include "Networking/Transport/NetworkDirectAdapter.h"
#include "Networking/Transport/NetworkDirectConnection.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <new>

namespace CloudTransportLayer {
namespace {

// Close waits this long for accepts in progress; a thread that the process killed inside Accept never leaves.
constexpr ULONGLONG AcceptsEndWaitMs = 5000;

void PrintPeer(NdConnector& connector)
{
    SOCKADDR_INET peer{};
    char text[INET_ADDRSTRLEN] = {};
    if (connector.GetPeerAddress(&peer) && peer.si_family == AF_INET &&
        inet_ntop(AF_INET, &peer.Ipv4.sin_addr, text, sizeof(text)))
        std::printf("Client is connected (IP %s / Port %u)\n", text, unsigned{peer.Ipv4.sin_port});
    else
        std::fputs("Client is connected (Unknown IP)\n", stdout);
}

}  // namespace

NetworkDirectConnectionListener::NetworkDirectConnectionListener(NetworkDirectAdapter* adapter,
                                                                 std::shared_ptr<NdListen> ndListen)
    : adapter(adapter), ndListen(std::move(ndListen))
{
}

NetworkDirectConnectionListener::~NetworkDirectConnectionListener()
{
    Close();
}

NetworkConnection* NetworkDirectConnectionListener::Accept()
{
    // Counts this call for as long as it runs. Being declared first it is destroyed last, so the
    // count drops only after the provider objects below have been released or handed on.
    struct ActiveAccept {
        explicit ActiveAccept(std::atomic<int>& count) : count(count) { ++count; }
        ~ActiveAccept() { --count; }
        std::atomic<int>& count;
    } active(activeAccepts);
    // Tested after counting, while Close sets the flag before it reads the count: either this call
    // sees the flag, or Close sees this call.
    if (closed.load()) return nullptr;

    try {
        NetworkDirectAdapter::Objects objects;
        if (!adapter->CreateObjects(objects)) return nullptr;
        if (!ndListen->GetConnectionRequest(*objects.connector)) return nullptr;
        if (!objects.connector->Accept(*objects.endpoint)) return nullptr;
        PrintPeer(*objects.connector);
        return NetworkDirectConnection::Create(adapter, adapter->Device(), std::move(objects.connector),
                                               std::move(objects.endpoint), std::move(objects.completionQueue),
                                               adapter->Limits());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void NetworkDirectConnectionListener::Close()
{
    // The first call does the work; later ones, such as the destructor's after an explicit Close,
    // return at once.
    if (closed.exchange(true)) return;
    // Cancel also covers waits that start later, so an Accept that passed its closed test just
    // before does not block here.
    ndListen->Cancel();
    ULONGLONG deadline = GetTickCount64() + AcceptsEndWaitMs;
    while (activeAccepts.load() > 0 && GetTickCount64() < deadline) Sleep(10);
}

NetworkAdapter* NetworkDirectConnectionListener::GetAdapter()
{
    return adapter;
}

}  // namespace CloudTransportLayer
