#pragma once
// Marks the thread while a file replacement runs. The system functions call one another (CopyFileW opens its files
// with CreateFileW, FindFirstFileA goes on to FindFirstFileExW), and those calls reach the replacements too; with the
// mark set they go straight to the system, so that a path is redirected, and a handle counted, once.
//
// The mark is a plain thread-local slot of the system's, not a C++ thread_local: the compiler's emulated thread-local
// storage frees a thread's block at its detach and keeps pointing at it, while CloseHandle is still called later on
// the same thread. TlsGetValue clears the last error, so callers keep it around every use.

#include <windows.h>

namespace tevra {

class ReplacementGuard {
public:
    // Takes the slot; run once before the first replacement is installed. Without one every call counts as the
    // outermost, which only loses the protection against nested calls.
    static bool Prepare();

    ReplacementGuard() : owner(slot != TLS_OUT_OF_INDEXES && !TlsGetValue(slot))
    {
        if (owner) TlsSetValue(slot, Marked());
    }
    ~ReplacementGuard() { Leave(); }
    ReplacementGuard(const ReplacementGuard&) = delete;
    ReplacementGuard& operator=(const ReplacementGuard&) = delete;

    // False inside another replacement on this thread: the call is one that the system function makes itself.
    bool Owns() const { return owner || slot == TLS_OUT_OF_INDEXES; }

    void Leave()
    {
        if (owner) TlsSetValue(slot, nullptr);
        owner = false;
    }

    // Clears the mark while the game's own code runs inside a system function, such as a copy's progress routine, so
    // that its file calls are redirected as usual.
    class Outside {
    public:
        Outside() : value(slot != TLS_OUT_OF_INDEXES ? TlsGetValue(slot) : nullptr)
        {
            if (value) TlsSetValue(slot, nullptr);
        }
        ~Outside()
        {
            if (value) TlsSetValue(slot, value);
        }
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        LPVOID value;
    };

private:
    static LPVOID Marked() { return &slot; }  // any value but null

    static inline DWORD slot = TLS_OUT_OF_INDEXES;
    bool owner;
};

inline bool ReplacementGuard::Prepare()
{
    if (slot == TLS_OUT_OF_INDEXES) slot = TlsAlloc();
    return slot != TLS_OUT_OF_INDEXES;
}

}  // namespace tevra
