/*
 * Decides whose request it is from the connection's peer and its X-Forwarded-For headers. Every
 * address is parsed with Boost.Asio and rewritten in canonical form, both when a proxy is added
 * and when one is looked up, so different spellings of one address match. clientOf walks the
 * forwarded entries from the right.
 */
#include "server/http/client_address.h"

#include "server/http/header_text.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <optional>

namespace tastoria::server {

namespace {

// The canonical form of an address, so that "::ffff:10.0.0.1" and "10.0.0.1" are one client.
std::optional<std::string> canonicalAddress(std::string_view text) {
    boost::system::error_code error;
    boost::asio::ip::address address =
        boost::asio::ip::make_address(std::string(trimBlanks(text)), error);
    if (error) {
        return std::nullopt;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    }
    return address.to_string();
}

// The comma-separated entries of the headers, left to right.
std::vector<std::string_view> forwardedEntries(const std::vector<std::string_view>& headers) {
    std::vector<std::string_view> entries;
    for (std::string_view header : headers) {
        while (true) {
            std::size_t comma = header.find(',');
            // An empty header or an empty entry between commas gives an empty entry, which
            // canonicalAddress rejects, so clientOf then returns peer.
            entries.push_back(trimBlanks(header.substr(0, comma)));
            if (comma == std::string_view::npos) {
                break;
            }
            header.remove_prefix(comma + 1);
        }
    }
    return entries;
}

} // namespace

bool TrustedProxies::add(std::string_view text) {
    std::optional<std::string> address = canonicalAddress(text);
    if (!address) {
        return false;
    }
    m_addresses.push_back(std::move(*address));
    return true;
}

bool TrustedProxies::trusts(std::string_view address) const {
    std::optional<std::string> canonical = canonicalAddress(address);
    return canonical &&
           std::find(m_addresses.begin(), m_addresses.end(), *canonical) != m_addresses.end();
}

std::string TrustedProxies::clientOf(std::string_view peer,
                                     const std::vector<std::string_view>& forwardedFor) const {
    std::string client(peer);
    // In this case and in each fallback, peer is returned as written, not in canonical form.
    if (!trusts(peer)) {
        return client;
    }
    std::vector<std::string_view> entries = forwardedEntries(forwardedFor);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        std::optional<std::string> address = canonicalAddress(*entry);
        if (!address) {
            return std::string(peer);
        }
        if (!trusts(*address)) {
            return *address;
        }
    }
    return std::string(peer);
}

} // namespace tastoria::server
