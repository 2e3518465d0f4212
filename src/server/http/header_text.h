#pragma once

#include <algorithm>
#include <string_view>

// The pieces of HTTP header text that the HTTP layer and the form reader both read: tokens (header
// names, parameter names) and values with optional blanks around them.
namespace tastoria::server {

inline bool isTokenCharacter(char c) {
    static constexpr std::string_view kSpecials = "()<>@,;:\\\"/[]?={} \t";
    auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && kSpecials.find(c) == std::string_view::npos;
}

inline bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Without the spaces and tabs around it.
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace tastoria::server
