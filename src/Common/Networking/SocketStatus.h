#pragma once
// What a socket's status callback is told. The socket manager thread makes every call, under the socket's lock.

#include <cstdint>

namespace tevra {

enum eSocketStatus : uint32_t {
    // Data can be read (stream or datagram), a connection waits on a listening socket, or an armed exact-size
    // receive has completed.
    eSocketReadable = 0,
    // The first writable event of a connecting or accepted stream socket.
    eSocketConnected = 1,
    // The peer closed the connection or it broke; reported once, after what was still readable.
    eSocketClosed = 2,
    // Once a second, to every registered socket, open or not.
    eSocketTick = 3,
};

using SocketCallback = void (*)(eSocketStatus status, void* context);

}  // namespace tevra
