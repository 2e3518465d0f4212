#include "net/update_page.h"

#include "net/url_parts.h"
#include "text/gbk.h"
#include "text/numbers.h"
#include "text/profile.h"
#include "text/split.h"

#include <algorithm>

#ifndef TASTORIA_UPDATE_NUMBER
#define TASTORIA_UPDATE_NUMBER "1000.4.16"
#endif

namespace tastoria {
namespace {

bool hasControlOrBlank(std::string_view text) {
    for (char c : text) {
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
    return offeredNumber() - textToNumber(ownVersion) > 0.0000001;
}

BannerLinks UpdatePage::bannerLinks() const {
    if (bannerCaptions.empty()) {
        return {};
    }
    return {splitText(bannerCaptions, "|"), splitText(bannerTargets, "|")};
}

std::optional<std::string> UpdatePage::archiveUrlFrom(std::string_view pageUrl) const {
    const std::string_view reference = archiveUrl;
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
        const std::string_view path =
            pathStart == std::string_view::npos ? "/" : pageUrl.substr(pathStart);
        url = std::string(origin) + std::string(path.substr(0, path.rfind('/') + 1)) +
              std::string(reference);
    }
    if (isHttpsUrl(url)) {
        return url;
    }
    // Only a plain host and port: "http://own-host:80@elsewhere/" names elsewhere.
    const std::size_t authorityStart = url.find("://") + 3;
    const std::string_view authority = std::string_view(url).substr(
        authorityStart, url.find('/', authorityStart) - authorityStart);
    const bool plainAuthority = std::all_of(authority.begin(), authority.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
    const bool samePlace = plainAuthority &&
                           asciiLower(url.substr(0, url.find("://"))) == asciiLower(scheme) &&
                           hostOf(url) == hostOf(pageUrl) && portOf(url) == portOf(pageUrl);
    if (!samePlace) {
        return std::nullopt;
    }
    return url;
}

} // namespace tastoria
