#pragma once
// What sockets and their manager share: a re-entrant lock. Also starts Winsock for the process.

#include "Common/Networking/CriticalSection.h"

namespace tevra {

class SocketCommon {
public:
    SocketCommon() = default;
    virtual ~SocketCommon() = default;
    SocketCommon(const SocketCommon&) = delete;
    SocketCommon& operator=(const SocketCommon&) = delete;

    // Starts Winsock 2.2; logs the error and returns false when it cannot. The two arguments are not used.
    static bool Startsockets(int unused1, int unused2);

    CriticalSection lock;
};

}  // namespace tevra
