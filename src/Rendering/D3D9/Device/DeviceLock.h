#pragma once
// The lock of one emulated device and of every object it makes. Only a device created with
// D3DCREATE_MULTITHREADED has one; without it the game promises one thread at a time and nothing is locked. The
// section is re-entrant, so a device method may call another through the interface.

#include <windows.h>

namespace tevra {

class DeviceLock {
public:
    DeviceLock() = default;
    ~DeviceLock()
    {
        if (enabled) DeleteCriticalSection(&section);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    void Enable()
    {
        if (enabled) return;
        InitializeCriticalSection(&section);
        enabled = true;
    }
    bool IsEnabled() const { return enabled; }
    void Enter()
    {
        if (enabled) EnterCriticalSection(&section);
    }
    void Leave()
    {
        if (enabled) LeaveCriticalSection(&section);
    }

private:
    CRITICAL_SECTION section{};
    bool enabled = false;
};

class DeviceLockGuard {
public:
    explicit DeviceLockGuard(DeviceLock& lock) : lock(lock) { lock.Enter(); }
    ~DeviceLockGuard() { lock.Leave(); }
    DeviceLockGuard(const DeviceLockGuard&) = delete;
    DeviceLockGuard& operator=(const DeviceLockGuard&) = delete;

private:
    DeviceLock& lock;
};

}  // namespace tevra
