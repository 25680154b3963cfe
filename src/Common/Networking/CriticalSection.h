#pragma once
// A re-entrant Win32 critical section and its scoped holder. Re-entrant on purpose: a socket's status callback runs
// under the socket's lock and may call any operation of that socket.

#include <windows.h>

#include <chrono>

namespace tevra {

// How long teardown tries a lock when no other thread can run any more (process exit) but a dead one may hold it.
inline constexpr std::chrono::milliseconds AloneLockWait{50};

// Repeats attempt, which tries a lock without waiting, until it succeeds (true) or limit has passed (false).
template <typename Attempt>
bool TryFor(std::chrono::milliseconds limit, Attempt attempt)
{
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
    while (!attempt()) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
    return true;
}

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section); }
    ~CriticalSection() { DeleteCriticalSection(&section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section); }
    void Leave() { LeaveCriticalSection(&section); }
    bool TryEnter() { return TryEnterCriticalSection(&section) != FALSE; }

    // For teardown, when the owner may be a thread that the process has already killed: tries for at most limit.
    bool TryEnterFor(std::chrono::milliseconds limit)
    {
        return TryFor(limit, [this] { return TryEnter(); });
    }

    CRITICAL_SECTION* Native() { return &section; }

private:
    CRITICAL_SECTION section;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section(section) { section.Enter(); }
    ~CriticalSectionLock() { section.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section;
};

}  // namespace tevra
