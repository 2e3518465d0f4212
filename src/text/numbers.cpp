#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tastoria {

int atoiText(std::string_view text) {
    std::size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            value = limit;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

namespace {

// The half-width form of the full-width character at pos (GBK A3 xx), or 0 when it is none of
// the characters a number is written with.
char halfWidthNumberCharacter(std::string_view text, std::size_t pos) {
    if (pos + 1 >= text.size() || static_cast<unsigned char>(text[pos]) != 0xA3) {
        return 0;
    }
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    if (trail >= 0xB0 && trail <= 0xB9) {
        return static_cast<char>('0' + (trail - 0xB0));
    }
    switch (trail) {
    case 0xAB:
        return '+';
    case 0xAD:
        return '-';
    case 0xAE:
        return '.';
    default:
        return 0;
    }
}

// The text with the full-width characters of numbers made half-width, up to the first character
// that can no longer belong to the leading number.
std::string numberCharacters(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        if (const char half = halfWidthNumberCharacter(text, i)) {
            plain += half;
            i += 2;
        } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
            break;
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

} // namespace

double textToNumber(std::string_view text) {
    const std::string plain = numberCharacters(text);
    std::size_t i = 0;
    while (i < plain.size() && (plain[i] == ' ' || (plain[i] >= '\t' && plain[i] <= '\r'))) {
        ++i;
    }
    const std::size_t start = i;
    if (i < plain.size() && (plain[i] == '+' || plain[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < plain.size(); ++i) {
        if (plain[i] >= '0' && plain[i] <= '9') {
            digits = true;
        } else if (plain[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return 0;
    }
    // from_chars takes no leading "+" and reads the same decimal form in every locale.
    const std::size_t from = plain[start] == '+' ? start + 1 : start;
    double value = 0;
    std::from_chars(plain.data() + from, plain.data() + i, value, std::chars_format::fixed);
    return value;
}

std::int32_t truncToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    double t = std::trunc(value);
    if (t >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (t <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(t);
}

} // namespace tastoria
