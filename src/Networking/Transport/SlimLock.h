#pragma once
// A slim lock and a condition variable on it, so that the transports' threads wake each other without a kernel
// object (under Wine a kernel event costs a server round trip). Neither needs destroying.

#include <windows.h>

namespace CloudTransportLayer {

class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void Lock() { AcquireSRWLockExclusive(&lock); }
    void Unlock() { ReleaseSRWLockExclusive(&lock); }
    SRWLOCK* Native() { return &lock; }

private:
    SRWLOCK lock = SRWLOCK_INIT;
};

class SlimLockGuard {
public:
    explicit SlimLockGuard(SlimLock& lock) : lock(lock) { lock.Lock(); }
    ~SlimLockGuard() { lock.Unlock(); }
    SlimLockGuard(const SlimLockGuard&) = delete;
    SlimLockGuard& operator=(const SlimLockGuard&) = delete;

private:
    SlimLock& lock;
};

class ConditionVariable {
public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // Called with lock held; leaves it while asleep. False when milliseconds passed without a wake-up.
    bool Wait(SlimLock& lock, DWORD milliseconds = INFINITE)
    {
        return SleepConditionVariableSRW(&variable, lock.Native(), milliseconds, 0) != FALSE;
    }
    void WakeOne() { WakeConditionVariable(&variable); }
    void WakeAll() { WakeAllConditionVariable(&variable); }

private:
    CONDITION_VARIABLE variable = CONDITION_VARIABLE_INIT;
};

}  // namespace CloudTransportLayer
