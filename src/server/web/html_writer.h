#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The pages of the web home are written with this writer, which escapes by default: text() takes
// any UTF-8 text (a score's name, a search, a score's key-name text) and writes it as text, so
// "<script>" shows as those characters and runs nothing. Markup is written only through
// markup(), whose argument must be a string literal of this program (a Markup is made at compile
// time only), so text from a request or a store can never reach the page unescaped.
//
// The same escaping serves text between tags and attribute values in double quotes. Addresses
// inside attributes are built with the encoders below, then written with text().
namespace tastoria::server::web {

class Markup {
public:
    template <std::size_t N>
    consteval Markup(const char (&literal)[N]) : m_text(literal, N - 1) {} // NOLINT: implicit

    std::string_view text() const { return m_text; }

private:
    std::string_view m_text;
};

class HtmlWriter {
public:
    HtmlWriter& markup(Markup markup);
    HtmlWriter& text(std::string_view utf8);
    HtmlWriter& number(std::int64_t value);

    const std::string& html() const { return m_html; }
    std::string take() { return std::move(m_html); }

private:
    std::string m_html;
};

// text with &, <, >, " and ' as character references; a zero byte becomes U+FFFD.
void appendEscaped(std::string& out, std::string_view utf8);

// A value for a query string or a path segment: every byte but A-Z a-z 0-9 - . _ ~ as %XX
// (a space too, as %20).
std::string percentEncoded(std::string_view utf8);

} // namespace tastoria::server::web
