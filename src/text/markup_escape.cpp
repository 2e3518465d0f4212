/*
 * Escapes byte by byte: only six ASCII bytes and NUL change, so each byte of a multibyte UTF-8
 * character is copied unchanged.
 */
#include "text/markup_escape.h"

namespace tastoria {

void appendMarkupEscaped(std::string& out, std::string_view utf8) {
    // Reserves room for the unescaped size; each escape grows the string further.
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

} // namespace tastoria
