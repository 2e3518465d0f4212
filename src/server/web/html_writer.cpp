/*
 * Implements the writer's three appends onto one growing string, plus two encoders: text goes
 * through the shared markup escaping, numbers through to_chars, and percentEncoded turns any bytes
 * into an address-safe value.
 */
#include "server/web/html_writer.h"

#include "text/markup_escape.h"

#include <charconv>

namespace tastoria::server::web {

HtmlWriter& HtmlWriter::markup(Markup markup) {
    m_html += markup.text();
    return *this;
}

HtmlWriter& HtmlWriter::text(std::string_view utf8) {
    appendEscaped(m_html, utf8);
    return *this;
}

HtmlWriter& HtmlWriter::number(std::int64_t value) {
    // Twenty-four characters hold any int64 in decimal (at most nineteen digits and a sign), so
    // to_chars cannot run out of room.
    char digits[24];
    m_html.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
}

void appendEscaped(std::string& out, std::string_view utf8) {
    appendMarkupEscaped(out, utf8);
}

std::string percentEncoded(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            // Every other byte becomes two uppercase hex digits, high nibble first: "a b/" gives
            // "a%20b%2F".
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

} // namespace tastoria::server::web
