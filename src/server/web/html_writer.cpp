#include "server/web/html_writer.h"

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
    char digits[24];
    m_html.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
}

void appendEscaped(std::string& out, std::string_view utf8) {
    out.reserve(out.size() + utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\0':
            out += "\xEF\xBF\xBD";
            break;
        default:
            out += c;
            break;
        }
    }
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
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

} // namespace tastoria::server::web
