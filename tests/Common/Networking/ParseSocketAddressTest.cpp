// Address texts as users write them: bracketed IPv6 with a port, IPv4 with and without mapping, bare IPv6, host
// names, and texts that must be refused.

#include "Common/Networking/ParseSocketAddress.h"

#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

namespace {

struct AddressCase {
    const char* name;
    const char* text;
    bool mapIPv4;
    int family;           // AF_UNSPEC: refused
    const char* address;  // inet_ntop form; null: any (resolved)
    uint16_t port;
};

std::string AddressText(const SOCKADDR_INET& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.si_family == AF_INET) inet_ntop(AF_INET, &address.Ipv4.sin_addr, text, sizeof(text));
    if (address.si_family == AF_INET6) inet_ntop(AF_INET6, &address.Ipv6.sin6_addr, text, sizeof(text));
    return text;
}

class ParseSocketAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(ParseSocketAddressTest, GivesFamilyAddressAndPort)
{
    const AddressCase& c = GetParam();
    SOCKADDR_INET out;
    std::memset(&out, 0xCD, sizeof(out));
    bool ok = tevra::ParseSocketAddress(c.text, out, c.mapIPv4);
    if (c.family == AF_UNSPEC) {
        EXPECT_FALSE(ok);
        return;
    }
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.si_family, c.family);
    if (c.address) {
        EXPECT_EQ(AddressText(out), c.address);
    }
    uint16_t port = ntohs(c.family == AF_INET ? out.Ipv4.sin_port : out.Ipv6.sin6_port);
    EXPECT_EQ(port, c.port);
}

const std::string LongText = "[::1]:80" + std::string(300, ' ');

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSocketAddressTest,
    testing::Values(AddressCase{"BracketedIPv6WithPort", "[::1]:8080", false, AF_INET6, "::1", 8080},
                    AddressCase{"BracketedIPv6Alone", "[2001:db8::5]", true, AF_INET6, "2001:db8::5", 0},
                    AddressCase{"IPv4WithPort", "127.0.0.1:5000", false, AF_INET, "127.0.0.1", 5000},
                    AddressCase{"IPv4Mapped", "127.0.0.1:5000", true, AF_INET6, "::ffff:127.0.0.1", 5000},
                    AddressCase{"BracketedIPv4Mapped", "[10.1.2.3]:7", true, AF_INET6, "::ffff:10.1.2.3", 7},
                    AddressCase{"BareIPv4", "10.1.2.3", false, AF_INET, "10.1.2.3", 0},
                    AddressCase{"BareIPv6", "fe80::1", false, AF_INET6, "fe80::1", 0},
                    AddressCase{"HostName", "localhost:3030", false, AF_INET6, nullptr, 3030},
                    AddressCase{"UnclosedBracket", "[::1", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"Empty", "", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"PortWithoutHost", ":80", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"EmptyPort", "127.0.0.1:", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"PortTooLarge", "127.0.0.1:65536", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"PortTooLong", "[::1]:123456", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"UnknownHost", "no-such-host.invalid:80", false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"LongerThan255", LongText.c_str(), false, AF_UNSPEC, nullptr, 0},
                    AddressCase{"Null", nullptr, true, AF_UNSPEC, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
