/*
 * Parses the three places a page reads input from: percent-decoded pairs of a query string,
 * multipart parts told apart by whether they carry a file name, and semicolon-separated pairs of
 * every Cookie header. Each lookup returns the first match, and an empty value when there is none.
 */
#include "server/web/request_fields.h"

#include <strings.h>

namespace tastoria::server::web {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A "%" not followed by two hex digits is kept as it stands: "%zz" and a trailing "%4" stay, while
// "%41" gives "A".
std::string decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::string queryValue(std::string_view query, std::string_view name) {
    std::size_t start = 0;
    // The loop runs while start is at most the size, so a trailing empty pair is read too. In
    // "q=a&flag&page=2", flag reads as empty and page as "2"; the name is decoded before
    // comparing.
    while (start <= query.size()) {
        std::size_t end = std::min(query.find('&', start), query.size());
        std::string_view pair = query.substr(start, end - start);
        std::size_t equals = std::min(pair.find('='), pair.size());
        if (decoded(pair.substr(0, equals)) == name) {
            return equals < pair.size() ? decoded(pair.substr(equals + 1)) : std::string();
        }
        start = end + 1;
    }
    return {};
}

std::string formValue(const HttpRequest& request, std::string_view name) {
    for (const FormPart& part : request.formParts) {
        if (part.name == name && part.fileName.empty()) {
            return part.content;
        }
    }
    return {};
}

const FormPart* formFile(const HttpRequest& request, std::string_view name) {
    for (const FormPart& part : request.formParts) {
        if (part.name == name && !part.fileName.empty()) {
            return &part;
        }
    }
    return nullptr;
}

std::string cookieValue(const HttpRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        // Header names are compared without regard to case, and every Cookie header is searched in
        // order.
        if (key.size() != 6 || ::strncasecmp(key.data(), "Cookie", 6) != 0) {
            continue;
        }
        std::string_view cookies = value;
        std::size_t start = 0;
        while (start < cookies.size()) {
            std::size_t end = std::min(cookies.find(';', start), cookies.size());
            std::string_view pair = trimmed(cookies.substr(start, end - start));
            // Pairs without "=" are skipped. Names and values lose surrounding spaces and tabs, so
            // "a = 1; b=2" gives "1" for a.
            std::size_t equals = pair.find('=');
            if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name) {
                return std::string(trimmed(pair.substr(equals + 1)));
            }
            start = end + 1;
        }
    }
    return {};
}

} // namespace tastoria::server::web
