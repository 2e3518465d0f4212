/*
 * Reads the update page, an INI-style text, into its values and interprets them. It compares the
 * offered version number with the program's own and splits the banner lists. It resolves the
 * archive reference against the page's address and accepts only https URLs or ones that lead to
 * the page's own scheme, host and port. placeOf and hasScheme do the URL reading for that test.
 */
#include "net/update_page.h"

#include "net/url_parts.h"
#include "text/gbk.h"
#include "text/numbers.h"
#include "text/profile.h"
#include "text/split.h"

#include <algorithm>

#ifndef TASTORIA_UPDATE_NUMBER
// Used when the build does not define its own number.
#define TASTORIA_UPDATE_NUMBER "1000.4.16"
#endif

namespace tastoria {
namespace {

bool hasControlOrBlank(std::string_view text) {
    for (char c : text) {
        // Bytes up to 0x20 cover space and the control characters; 0x7F is DEL. Bytes above 0x7F
        // pass because of the unsigned cast.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// A reference that starts with a scheme ("https:", "ftp:", "javascript:"): letters, digits,
// "+", "-" and "." before a ":" that comes before any "/", "?" or "#".
bool hasScheme(std::string_view reference) {
    const std::size_t colon = reference.find(':');
    // A colon at position 0 leaves an empty scheme, and a "/", "?" or "#" before the colon puts it
    // in a path: "a/b:c" has no scheme, while "javascript:x" has one.
    if (colon == 0 || colon == std::string_view::npos || reference.find_first_of("/?#") < colon) {
        return false;
    }
    for (char c : reference.substr(0, colon)) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Where a URL leads: its scheme and host in lower case and its port (80 or 443 by default).
struct Place {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const Place&) const = default;
};

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// The place of "scheme://host[:port][/...]" where host is a name or address of letters, digits,
// "." and "-" (or an IPv6 address in brackets) and port is digits; nothing for anything else,
// such as a user name before the host ("http://own-host:80@elsewhere/" leads elsewhere).
std::optional<Place> placeOf(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    // hasScheme is given the scheme together with its colon.
    if (schemeEnd == std::string_view::npos || !hasScheme(url.substr(0, schemeEnd + 1))) {
        return std::nullopt;
    }
    Place place;
    place.scheme = asciiLower(url.substr(0, schemeEnd));
    std::string_view authority = url.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    std::string_view rest;
    // Between brackets only letters, digits, ".", "-" and ":" are allowed, and the host keeps its
    // brackets.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos ||
            !std::all_of(authority.begin() + 1, authority.begin() + static_cast<long>(close),
                         [](char c) { return isHostCharacter(c) || c == ':'; })) {
            return std::nullopt;
        }
        place.host = asciiLower(authority.substr(0, close + 1));
        rest = authority.substr(close + 1);
    } else {
        // An unbracketed host ends at the first colon. An "@" is not a host character, so a user
        // name before the host is rejected.
        const std::string_view host = authority.substr(0, authority.find(':'));
        if (!std::all_of(host.begin(), host.end(), isHostCharacter)) {
            return std::nullopt;
        }
        place.host = asciiLower(host);
        rest = authority.substr(host.size());
    }
    if (place.host.empty() || place.host == "[]") {
        return std::nullopt;
    }
    if (rest.empty()) {
        place.port = place.scheme == "https" ? 443 : place.scheme == "http" ? 80 : 0;
        return place;
    }
    const std::string_view port = rest.substr(1);
    // The rest must be ":" followed by one to five digits, so "h:" and "h:123456" are rejected;
    // five digits always fit in stoi.
    if (rest.front() != ':' || port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    place.port = std::stoi(std::string(port));
    return place;
}

} // namespace

std::string ownVersionText() {
    return TASTORIA_UPDATE_NUMBER;
}

UpdatePage UpdatePage::read(std::string_view bytes) {
    auto value = [bytes](std::string_view section, std::string_view key) {
        return readProfileText(bytes, section, key, "");
    };
    return {value("Update", "dna"), value("Update", "dna1"), value("Update", "rd2"),
            value("gg", "name"), value("gg", "id")};
}

double UpdatePage::offeredNumber() const {
    return textToNumber(number);
}

bool UpdatePage::isNewerThan(std::string_view ownVersion) const {
    // Both versions are compared as numbers with a margin of 1e-7, so equal versions are not
    // newer.
    return offeredNumber() - textToNumber(ownVersion) > 0.0000001;
}

BannerLinks UpdatePage::bannerLinks() const {
    if (bannerCaptions.empty()) {
        return {};
    }
    // Captions and targets are split separately on "|"; nothing here checks that their counts
    // match.
    return {splitText(bannerCaptions, "|"), splitText(bannerTargets, "|")};
}

std::optional<std::string> UpdatePage::archiveUrlFrom(std::string_view pageUrl) const {
    const std::string_view reference = archiveUrl;
    // A reference containing blanks or control characters is refused outright.
    if (reference.empty() || hasControlOrBlank(reference)) {
        return std::nullopt;
    }
    const std::size_t schemeEnd = pageUrl.find("://");
    if (schemeEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view scheme = pageUrl.substr(0, schemeEnd);
    const std::size_t pathStart = pageUrl.find('/', schemeEnd + 3);
    const std::string_view origin = pageUrl.substr(0, pathStart);
    std::string url;
    if (reference.starts_with("//")) {
        url = std::string(scheme) + ":" + std::string(reference);
    } else if (reference.starts_with('/')) {
        url = std::string(origin) + std::string(reference);
    } else if (hasScheme(reference)) {
        url = std::string(reference);
    } else {
        // A page URL without a path is treated as having "/".
        const std::string_view path =
            pathStart == std::string_view::npos ? "/" : pageUrl.substr(pathStart);
        url = std::string(origin) + std::string(path.substr(0, path.rfind('/') + 1)) +
              std::string(reference);
    }
    // An https URL is accepted on any host.
    if (isHttpsUrl(url)) {
        return url;
    }
    const std::optional<Place> page = placeOf(pageUrl);
    const std::optional<Place> archive = placeOf(url);
    // Any other URL must lead to the page's own scheme, host and port; a URL that placeOf cannot
    // read is refused.
    if (!page || !archive || *page != *archive) {
        return std::nullopt;
    }
    return url;
}

} // namespace tastoria
