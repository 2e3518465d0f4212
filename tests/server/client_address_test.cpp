#include "server/http/client_address.h"

#include <gtest/gtest.h>

namespace tastoria::server::test {
namespace {

TEST(TrustedProxies, BelieveForwardedForOnlyFromTheProxiesNamed) {
    TrustedProxies proxies;
    ASSERT_TRUE(proxies.add("127.0.0.1"));
    ASSERT_TRUE(proxies.add("2001:db8::1"));
    EXPECT_FALSE(proxies.add("proxy.example.org"));
    EXPECT_FALSE(proxies.add(""));

    struct Case {
        const char* peer;
        std::vector<std::string_view> forwardedFor;
        const char* client;
    } cases[] = {
        // A stranger's header names nobody but the stranger.
        {"203.0.113.9", {"198.51.100.1"}, "203.0.113.9"},
        // The proxy's own right-most entry is the client; what the client wrote left of it is not.
        {"127.0.0.1", {"10.9.9.9, 198.51.100.1"}, "198.51.100.1"},
        {"127.0.0.1", {"10.9.9.9", "198.51.100.1"}, "198.51.100.1"},
        // Through two trusted proxies.
        {"127.0.0.1", {"198.51.100.1, 2001:db8::1"}, "198.51.100.1"},
        // The same address written as an IPv4-mapped IPv6 one.
        {"::ffff:127.0.0.1", {" 198.51.100.7 "}, "198.51.100.7"},
        {"127.0.0.1", {"::ffff:198.51.100.7"}, "198.51.100.7"},
        // No header, a broken one, or only proxies: the proxy itself.
        {"127.0.0.1", {}, "127.0.0.1"},
        {"127.0.0.1", {"198.51.100.1, not-an-address"}, "127.0.0.1"},
        {"127.0.0.1", {"127.0.0.1"}, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxies.clientOf(c.peer, c.forwardedFor), c.client) << c.peer;
    }
    EXPECT_EQ(TrustedProxies().clientOf("127.0.0.1", {"198.51.100.1"}), "127.0.0.1");
}

} // namespace
} // namespace tastoria::server::test
