/*
 * Builds the header text of outgoing requests. It adds the default Accept, Referer and
 * Accept-Language lines when absent and removes Content-Length lines. For a POST body it adds
 * Content-Type and Content-Length, and it splits the finished text into single lines. The checks
 * for existing headers look for "Name: " anywhere in the text, ignoring case.
 */
#include "net/request_headers.h"

#include "text/gbk.h"

#include <algorithm>

namespace tastoria {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
    return findIgnoringCase(text, needle) != std::string_view::npos;
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool isContentLengthLine(std::string_view line) {
    std::string_view name = line.substr(0, line.find(':'));
    // Blanks before the colon are cut, so "Content-Length :" matches too; a line without a colon
    // never matches.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.remove_suffix(1);
    }
    return line.find(':') != std::string_view::npos && asciiLower(name) == "content-length";
}

} // namespace

std::string withDefaultHeaders(std::string_view headers, std::string_view url) {
    std::string out(headers);
    if (!containsIgnoringCase(out, "Accept: ")) {
        out += kDefaultAccept;
    }
    if (!containsIgnoringCase(out, "Referer: ")) {
        out += "Referer: ";
        out += url;
        out += kCrLf;
    }
    if (!containsIgnoringCase(out, "Accept-Language: ")) {
        out += "Accept-Language: zh-cn\r\n";
    }
    return out;
}

std::string withoutContentLength(std::string_view headers) {
    // Lines end where headerLines() ends them, so no length line can hide behind a lone CR or LF.
    std::string out;
    out.reserve(headers.size());
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find_first_of("\r\n", start);
        end = end == std::string_view::npos ? headers.size() : end;
        // A CR LF pair is one line end, and a lone CR or LF ends a line by itself, as in
        // headerLines; with "a\rb", "a" ends at the CR and "b" starts after it.
        std::size_t next =
            headers.compare(end, kCrLf.size(), kCrLf) == 0 ? end + kCrLf.size() : end + 1;
        // At the end of the text end+1 would pass size; min holds next at size so the loop stops.
        next = std::min(next, headers.size());
        if (!isContentLengthLine(headers.substr(start, end - start))) {
            // Kept lines keep their own line ends, so the text is unchanged apart from the removed
            // lines.
            out += headers.substr(start, next - start);
        }
        start = next;
    }
    return out;
}

std::string withPostBodyHeaders(std::string_view headers, std::size_t bodySize) {
    std::string out(headers);
    if (bodySize == 0) {
        return out;
    }
    if (!containsIgnoringCase(out, "Content-Type: ")) {
        out += "Content-Type: application/x-www-form-urlencoded\r\n";
    }
    // The length starts a line of its own even after a caller's text without a final CR LF:
    // joined to another line it would not be read as the length, and the body would be lost.
    if (!out.empty() && !out.ends_with(kCrLf)) {
        out += kCrLf;
    }
    out += "Content-Length: " + std::to_string(bodySize) + "\r\n";
    return out;
}

std::vector<std::string> headerLines(std::string_view headers) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = start;
        while (end < headers.size() && !isLineBreak(headers[end])) {
            ++end;
        }
        // Empty pieces, such as the one between CR and LF, are skipped, so "a\r\nb" gives "a" and
        // "b".
        if (end > start) {
            lines.emplace_back(headers.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

} // namespace tastoria
