#include "Networking/Transport/TcpConnectionListener.h"

#include "Networking/Transport/TcpConnection.h"

#include <new>

namespace CloudTransportLayer {
namespace {

// Close waits this long for the accepts in progress, which its event wakes at once; a thread that the process
// killed inside Accept never comes back, so the wait is bounded.
constexpr ULONGLONG AcceptsEndWaitMs = 5000;

}  // namespace

TcpConnectionListener* TcpConnectionListener::Create(NetworkAdapter* adapter, SocketHandle socket,
                                                     const NetworkAdapterLimits& limits)
{
    ScopedHandle acceptEvent(WSACreateEvent());
    ScopedHandle closeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!acceptEvent || !closeEvent) return nullptr;
    if (WSAEventSelect(socket.Get(), acceptEvent.Get(), FD_ACCEPT) != 0) return nullptr;
    try {
        return new TcpConnectionListener(adapter, std::move(socket), std::move(acceptEvent), std::move(closeEvent),
                                         limits);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TcpConnectionListener::TcpConnectionListener(NetworkAdapter* adapter, SocketHandle socket, ScopedHandle acceptEvent,
                                             ScopedHandle closeEvent, const NetworkAdapterLimits& limits)
    : adapter(adapter), socket(std::move(socket)), limits(limits), acceptEvent(std::move(acceptEvent)),
      closeEvent(std::move(closeEvent))
{
}

TcpConnectionListener::~TcpConnectionListener()
{
    Close();
}

NetworkConnection* TcpConnectionListener::Accept()
{
    struct ActiveAccept {
        explicit ActiveAccept(std::atomic<int>& count) : count(count) { ++count; }
        ~ActiveAccept() { --count; }
        std::atomic<int>& count;
    } active(activeAccepts);

    HANDLE events[2] = {acceptEvent.Get(), closeEvent.Get()};
    while (!closed.load()) {
        SocketHandle accepted(accept(socket.Get(), nullptr, nullptr));
        if (accepted) {
            // An accepted socket inherits the listener's event selection; the connection wants a plain blocking one.
            u_long nonBlocking = 0;
            if (WSAEventSelect(accepted.Get(), nullptr, 0) != 0 ||
                ioctlsocket(accepted.Get(), FIONBIO, &nonBlocking) != 0)
                return nullptr;
            try {
                return new TcpConnection(adapter, std::move(accepted), limits);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) return nullptr;
        DWORD woken = WSAWaitForMultipleEvents(2, events, FALSE, WSA_INFINITE, FALSE);
        if (woken != WSA_WAIT_EVENT_0) return nullptr;
        WSAResetEvent(acceptEvent.Get());
    }
    return nullptr;
}

void TcpConnectionListener::Close()
{
    if (closed.exchange(true)) return;
    SetEvent(closeEvent.Get());
    ULONGLONG deadline = GetTickCount64() + AcceptsEndWaitMs;
    while (activeAccepts.load() > 0 && GetTickCount64() < deadline) Sleep(1);
    socket.Reset();
}

}  // namespace CloudTransportLayer
