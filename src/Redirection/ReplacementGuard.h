#pragma once
// Marks the thread while a file replacement runs. The system functions call one another (CopyFileW opens its files
// with CreateFileW, FindFirstFileA goes on to FindFirstFileExW), and those calls reach the replacements too; with the
// mark set they go straight to the system, so that a path is redirected, and a handle counted, once.
//
// Reading the mark may change the thread's last error (thread-local storage is emulated with TlsGetValue), so callers
// keep it around every use.

namespace tevra {

class ReplacementGuard {
public:
    ReplacementGuard() : owner(!active)
    {
        if (owner) active = true;
    }
    ~ReplacementGuard() { Leave(); }
    ReplacementGuard(const ReplacementGuard&) = delete;
    ReplacementGuard& operator=(const ReplacementGuard&) = delete;

    // False inside another replacement on this thread: the call is one that the system function makes itself.
    bool Owns() const { return owner; }

    void Leave()
    {
        if (owner) active = false;
        owner = false;
    }

    // Clears the mark while the game's own code runs inside a system function, such as a copy's progress routine, so
    // that its file calls are redirected as usual.
    class Outside {
    public:
        Outside() : wasActive(active) { active = false; }
        ~Outside() { active = wasActive; }
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        bool wasActive;
    };

private:
    static inline thread_local bool active = false;  // trivially destructible, so safe at thread and process exit
    bool owner;
};

}  // namespace tevra
