/*
 * Turns the text of a socket address into a binary one in two stages. ParseSocketAddress first
 * cuts a private copy into host and port, then tries the host as an IPv4 or IPv6 literal. What is
 * not a literal with a numeric port goes to Resolve, which asks the system and waits for the
 * answer. The count of colons in the host decides between the forms, so it must be taken before
 * the port is cut off.
 */
#include "Common/Networking/ParseSocketAddress.h"

#include <ws2tcpip.h>

#include <cstring>

namespace tevra {
namespace {

// Includes the terminating zero, so the longest text has 255 characters.
constexpr size_t WorkSize = 256;

// Decimal 0 to 65535, at most five digits.
bool ParsePort(const char* text, USHORT& port)
{
    size_t length = std::strlen(text);
    // Five digits reach 99999 at most, so value cannot overflow; 65536 to 99999 are refused after
    // the loop.
    if (length == 0 || length > 5) return false;
    unsigned value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value > 65535) return false;
    port = static_cast<USHORT>(value);
    return true;
}

bool Resolve(const char* host, const char* port, SOCKADDR_INET& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // With AF_INET6 this flag makes a host that has IPv4 addresses alone come back in mapped form.
    hints.ai_flags = AI_V4MAPPED;
    addrinfo* results = nullptr;
    if (getaddrinfo(host, port, &hints, &results) != 0 || !results) return false;
    bool ok = results->ai_addr && results->ai_addrlen <= sizeof(out);
    if (ok) std::memcpy(&out, results->ai_addr, results->ai_addrlen);
    freeaddrinfo(results);
    return ok;
}

}  // namespace

bool ParseSocketAddress(const char* text, SOCKADDR_INET& out, bool mapIPv4)
{
    out = {};
    if (!text) return false;
    size_t length = strnlen(text, WorkSize);
    if (length >= WorkSize) return false;

    char work[WorkSize];
    std::memcpy(work, text, length + 1);
    char* host = work;
    char* portText = nullptr;

    if (char* open = std::strchr(work, '[')) {
        char* close = std::strchr(open + 1, ']');
        if (!close) return false;
        *close = '\0';
        host = open + 1;
        if (close[1] == ':') portText = close + 2;
    }
    size_t colons = 0;
    for (const char* c = host; *c; ++c) colons += *c == ':';
    // "host:80" has one colon and is cut there; two or more mean a bare IPv6 address, which stays
    // whole and gets port 0.
    if (colons < 2 && !portText) {
        if (char* colon = std::strchr(host, ':')) {
            *colon = '\0';
            portText = colon + 1;
        }
    }
    if (!host[0] || (portText && !portText[0])) return false;

    USHORT port = 0;
    // A service name leaves numericPort false, which skips both literal branches, since
    // getaddrinfo must look the name up.
    bool numericPort = !portText || ParsePort(portText, port);
    // Digits that are out of range are a mistake, not a service name.
    if (!numericPort && std::strspn(portText, "0123456789") == std::strlen(portText)) return false;

    if (numericPort && colons < 2) {
        IN_ADDR v4{};
        if (inet_pton(AF_INET, host, &v4) == 1) {
            if (!mapIPv4) {
                out.Ipv4.sin_family = AF_INET;
                out.Ipv4.sin_addr = v4;
                out.Ipv4.sin_port = htons(port);
                return true;
            }
            // out was zeroed on entry, so bytes 0 to 9 are already right; v4 is in network order
            // and is copied as it is.
            out.Ipv6.sin6_family = AF_INET6;
            out.Ipv6.sin6_addr.s6_addr[10] = 0xFF;
            out.Ipv6.sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&out.Ipv6.sin6_addr.s6_addr[12], &v4, sizeof(v4));
            out.Ipv6.sin6_port = htons(port);
            return true;
        }
    }
    if (numericPort && colons >= 2) {
        IN6_ADDR v6{};
        if (inet_pton(AF_INET6, host, &v6) == 1) {
            out.Ipv6.sin6_family = AF_INET6;
            out.Ipv6.sin6_addr = v6;
            out.Ipv6.sin6_port = htons(port);
            return true;
        }
    }
    if (Resolve(host, portText, out)) return true;
    out = {};
    return false;
}

}  // namespace tevra
