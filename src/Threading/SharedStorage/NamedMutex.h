#pragma once
// Owns a named mutex that other processes share, and holds it for a scope. A mutex whose owner died holding it
// counts as taken: what it guards is checked on every read anyway.

#include <windows.h>

// Its own namespace: the shader cache has a mutex class of the same name, and both are linked into the library.
namespace tevra::shared {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates the mutex name, not owned, or opens it when it exists.
    bool Create(const wchar_t* name);
    void Close();
    explicit operator bool() const { return handle != nullptr; }

    // Waits at most timeoutMs; false when the wait timed out or failed.
    bool Acquire(DWORD timeoutMs);
    void Release();

private:
    HANDLE handle = nullptr;
};

class NamedMutexLock {
public:
    NamedMutexLock(NamedMutex& mutex, DWORD timeoutMs) : mutex(mutex), held(mutex.Acquire(timeoutMs)) {}
    ~NamedMutexLock()
    {
        if (held) mutex.Release();
    }
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    explicit operator bool() const { return held; }

private:
    NamedMutex& mutex;
    bool held;
};

}  // namespace tevra::shared
