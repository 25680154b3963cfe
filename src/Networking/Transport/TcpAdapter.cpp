/*
 * Opens TCP connections and listening sockets, all on IPv6 sockets that also carry IPv4. Both
 * entry points hold the new socket in a SocketHandle, so each early return closes it, and pass it
 * on by move once it is connected or listening. Failures come back as null, without a reason.
 */
#include "Networking/Transport/TcpAdapter.h"

#include "Common/Networking/ParseSocketAddress.h"
#include "Networking/Transport/TcpConnection.h"
#include "Networking/Transport/TcpConnectionListener.h"

#include <ws2tcpip.h>

#include <new>

namespace CloudTransportLayer {
namespace {

// Returns an empty handle when the socket cannot be made or cannot be opened to IPv4. Windows
// creates IPv6 sockets as v6-only, so the option must be cleared before the socket is bound or
// connected.
SocketHandle CreateDualStackSocket()
{
    SocketHandle socket(WSASocketW(AF_INET6, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED));
    if (!socket) return socket;
    DWORD v6Only = 0;
    if (setsockopt(socket.Get(), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only), sizeof(v6Only)) !=
        0)
        socket.Reset();
    return socket;
}

}  // namespace

TcpAdapter::TcpAdapter(const SOCKADDR_INET& localAddress, const NetworkAdapterLimits& limits)
    : localAddress(localAddress), limits(limits)
{
}

NetworkConnection* TcpAdapter::Connect(const char* address, uint16_t port)
{
    SocketHandle socket = CreateDualStackSocket();
    if (!socket) return nullptr;
    SOCKADDR_INET server{};
    // The socket is AF_INET6, so an address that does not parse to that family cannot be used with
    // it.
    if (!tevra::ParseSocketAddress(address, server, true) || server.si_family != AF_INET6) return nullptr;
    server.Ipv6.sin6_port = htons(port);
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&server.Ipv6), sizeof(server.Ipv6)) != 0)
        return nullptr;
    try {
        return new TcpConnection(this, std::move(socket), limits);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

NetworkConnectionListener* TcpAdapter::Listen(uint16_t port)
{
    SocketHandle socket = CreateDualStackSocket();
    if (!socket) return nullptr;
    // Must be set before bind; it keeps another socket from binding the same port alongside this
    // one.
    BOOL exclusive = TRUE;
    if (setsockopt(socket.Get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                   sizeof(exclusive)) != 0)
        return nullptr;
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(port);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0) return nullptr;
    if (listen(socket.Get(), 10) != 0) return nullptr;
    return TcpConnectionListener::Create(this, std::move(socket), limits);
}

}  // namespace CloudTransportLayer
