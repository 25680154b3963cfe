#pragma once
// Socket address text: "[v6]:port", "[v6]", "v4:port", "v4", a bare IPv6 address, or a host name with or without
// ":port" (resolved by the system). Texts longer than 255 characters are refused.

#include <winsock2.h>
#include <ws2ipdef.h>

namespace tevra {

// Fills out as IPv4 or IPv6 (with mapIPv4, an IPv4 address becomes "::FFFF:a.b.c.d"); the port is 0 when none is
// given. A host name is resolved to IPv6 (IPv4 results mapped). False, with out cleared, when the text does not parse.
bool ParseSocketAddress(const char* text, SOCKADDR_INET& out, bool mapIPv4);

}  // namespace tevra
