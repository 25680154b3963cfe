#include "Common/Networking/SocketCommon.h"

#include "Common/Utility/LoggerHolder.h"

#include <winsock2.h>

namespace tevra {
namespace {

LoggerHolder logger(L"Pellix.Networking.Socket");

}  // namespace

bool SocketCommon::Startsockets(int, int)
{
    WSADATA data;
    int error = WSAStartup(MAKEWORD(2, 2), &data);
    if (error != 0) {
        TEVRA_LOG_ERROR(logger, L"WSAStartup() failed: err=%d (0x%04x)\n", error, error);
        return false;
    }
    return true;
}

}  // namespace tevra
