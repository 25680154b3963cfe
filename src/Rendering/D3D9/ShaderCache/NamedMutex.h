#pragma once
// Owner of a named kernel mutex shared between processes, and a scope that holds it. A mutex left behind by a
// process that died while holding it counts as acquired: the next owner goes on with whatever the file holds.

#include <windows.h>

namespace tevra {

class NamedMutex {
public:
    NamedMutex() = default;
    explicit NamedMutex(const wchar_t* name) : handle_(CreateMutexW(nullptr, FALSE, name)) {}
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool IsValid() const { return handle_ != nullptr; }
    // Waits without a time-out.
    bool Acquire() const;
    void Release() const { ReleaseMutex(handle_); }
    // Closes the handle without waiting, whoever holds the mutex.
    void Close();

private:
    HANDLE handle_ = nullptr;
};

class NamedMutexLock {
public:
    explicit NamedMutexLock(const NamedMutex& mutex) : mutex_(mutex), held_(mutex.Acquire()) {}
    ~NamedMutexLock()
    {
        if (held_) mutex_.Release();
    }
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;

    bool Held() const { return held_; }

private:
    const NamedMutex& mutex_;
    bool held_;
};

}  // namespace tevra
