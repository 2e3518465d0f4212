#include "net/url_parts.h"

#include "text/gbk.h"
#include "text/numbers.h"

namespace tastoria {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // prefix must be lower case, as both scheme constants are; only the first prefix.size() bytes
    // of text are folded before the comparison.
    return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == prefix;
}

std::size_t schemeLength(std::string_view url) {
    if (startsWithIgnoringCase(url, kHttp)) {
        return kHttp.size();
    }
    if (startsWithIgnoringCase(url, kHttps)) {
        return kHttps.size();
    }
    return 0;
}

// host[:port] as written: from after the scheme to the first "/" or the end.
std::string_view authorityOf(std::string_view url) {
    std::string_view rest = url.substr(schemeLength(url));
    return rest.substr(0, rest.find('/'));
}

bool isUrlCharacter(unsigned char c) {
    // A blank becomes %20 and a byte such as 0xB0 becomes %B0; "%" is not rejected here, so
    // escapes already in the URL pass through unchanged.
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
    case '#': // part of a score's name, never a fragment: the program's URLs carry none
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

std::string percentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUrlCharacter(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

} // namespace

std::string hostOf(std::string_view url) {
    std::string_view authority = authorityOf(url);
    return asciiLower(authority.substr(0, authority.find(':')));
}

int portOf(std::string_view url) {
    std::string_view authority = authorityOf(url);
    if (std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        return atoiText(authority.substr(colon + 1));
    }
    return isHttpsUrl(url) ? 443 : 80;
}

std::string pathOf(std::string_view url) {
    // The host starts right after the scheme, so the first "/" from there ends it.
    std::size_t slash = url.find('/', schemeLength(url));
    return slash == std::string_view::npos ? std::string("/") : std::string(url.substr(slash));
}

bool isHttpsUrl(std::string_view url) {
    return startsWithIgnoringCase(url, kHttps);
}

std::string wireUrl(std::string_view url) {
    // The prefix is added outside the encoding, and it holds only URL characters, so encoding it
    // would not change it anyway.
    return schemeLength(url) == 0 ? std::string(kHttp) + percentEncoded(url) : percentEncoded(url);
}

std::string urlForHeaders(std::string_view url) {
    return percentEncoded(url);
}

std::string lastSegmentOf(std::string_view url) {
    std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

} // namespace tastoria
