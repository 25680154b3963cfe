/*
 * Gives a kernel handle and a socket a single owner each, which can be moved but not copied. The
 * two classes differ in their empty value, null for the handle and INVALID_SOCKET for the socket,
 * and moving from an owner leaves it empty, so nothing is closed twice.
 */
#pragma once
// Owners of a kernel handle and of a socket: each closes what it holds when it goes.

#include <windows.h>
#include <winsock2.h>

#include <utility>

namespace CloudTransportLayer {

class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle(handle) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        // Without this test a self-move would close the handle and then keep nothing.
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }

    HANDLE Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    // May be called repeatedly: the field is emptied after the close, so the destructor finds
    // nothing left to do.
    void Reset()
    {
        if (handle) CloseHandle(handle);
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(SOCKET socket) : socket(socket) {}
    ~SocketHandle() { Reset(); }
    SocketHandle(SocketHandle&& other) noexcept : socket(std::exchange(other.socket, INVALID_SOCKET)) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            socket = std::exchange(other.socket, INVALID_SOCKET);
        }
        return *this;
    }

    SOCKET Get() const { return socket; }
    explicit operator bool() const { return socket != INVALID_SOCKET; }
    // Hands the socket to the caller without closing it; from then on the caller must close it.
    SOCKET Release() { return std::exchange(socket, INVALID_SOCKET); }
    void Reset()
    {
        if (socket != INVALID_SOCKET) closesocket(socket);
        socket = INVALID_SOCKET;
    }

private:
    SOCKET socket = INVALID_SOCKET;
};

}  // namespace CloudTransportLayer
