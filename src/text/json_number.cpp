/*
 * Formats numbers with std::to_chars in a stack buffer and appends the digits; on a to_chars error
 * the appended range is empty, so nothing is added.
 */
#include "text/json_number.h"

#include <array>
#include <charconv>

namespace tastoria {

void appendJsonNumber(std::string& out, double value) {
    if (value == 0.0) {
        // -0.0 compares equal to 0.0, so this assignment turns it into positive zero.
        value = 0.0; // no "-0"
    }
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), error == std::errc{} ? end : buffer.data());
}

void appendJsonNumber(std::string& out, unsigned value) {
    std::array<char, 16> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), error == std::errc{} ? end : buffer.data());
}

} // namespace tastoria
