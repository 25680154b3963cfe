#pragma once
// Scoped holders of a slim reader-writer lock. Slim locks need no set-up or clean-up, so the process-wide input
// state that holds them is constant-initialised and usable from the first hook call to the end of the process.

#include <windows.h>

namespace tevra {

class ExclusiveSlimLock {
public:
    explicit ExclusiveSlimLock(SRWLOCK& lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~ExclusiveSlimLock() { ReleaseSRWLockExclusive(&lock); }
    ExclusiveSlimLock(const ExclusiveSlimLock&) = delete;
    ExclusiveSlimLock& operator=(const ExclusiveSlimLock&) = delete;

private:
    SRWLOCK& lock;
};

class SharedSlimLock {
public:
    explicit SharedSlimLock(SRWLOCK& lock) : lock(lock) { AcquireSRWLockShared(&lock); }
    ~SharedSlimLock() { ReleaseSRWLockShared(&lock); }
    SharedSlimLock(const SharedSlimLock&) = delete;
    SharedSlimLock& operator=(const SharedSlimLock&) = delete;

private:
    SRWLOCK& lock;
};

}  // namespace tevra
