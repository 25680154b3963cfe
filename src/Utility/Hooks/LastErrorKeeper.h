#pragma once
// A replacement of a system function must leave the calling thread's last error as the caller would have found it
// after the system function: the keeper notes it at a chosen moment and puts it back when it goes out of scope.

#include <windows.h>

namespace tevra {

class LastErrorKeeper {
public:
    LastErrorKeeper() : error(GetLastError()) {}
    ~LastErrorKeeper() { SetLastError(error); }
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

    // Takes the current last error as the one to leave, as after a call through to the system function.
    void Note() { error = GetLastError(); }
    // Leaves this error instead, for a replacement that fails by itself.
    void Set(DWORD value) { error = value; }

private:
    DWORD error;
};

}  // namespace tevra
