#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whose request it is. Behind a reverse proxy every connection comes from the proxy, which names
// the real client in X-Forwarded-For; that header is believed only from the proxies the operator
// names, since any client can send one. Per-client limits (sign-in attempts, new counter visitors)
// then count real clients, not the proxy.
namespace tastoria::server {

class TrustedProxies {
public:
    TrustedProxies() = default;

    // Adds a proxy by its address (IPv4 or IPv6, as "serve --trusted-proxy" takes it). False,
    // and nothing added, when text is no address.
    bool add(std::string_view text);

    bool empty() const { return m_addresses.empty(); }
    bool trusts(std::string_view address) const;

    // The client of a request that came from peer with these X-Forwarded-For values (every such
    // header, in order): peer itself unless it is a trusted proxy; else the right-most forwarded
    // address that is not a trusted proxy, walking left through the proxies; peer when the
    // forwarded addresses run out or one of them is no address.
    std::string clientOf(std::string_view peer,
                         const std::vector<std::string_view>& forwardedFor) const;

private:
    std::vector<std::string> m_addresses; // in their canonical written form
};

} // namespace tastoria::server
