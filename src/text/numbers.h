#pragma once

#include <cstdint>
#include <string_view>

// Number conversions shared by every part of the program.
namespace tastoria {

// Text to integer as C's atoi: leading blanks (space, \t \n \v \f \r) skipped, an optional sign,
// then the decimal digits up to the first non-digit; 0 when there are none. Values beyond the
// 32-bit range saturate instead of overflowing.
int atoiText(std::string_view text);

// Text (GBK) to a real number as the platform's conversion reads a version number: full-width
// digits, signs and full stop count as their ordinary forms, leading blanks are skipped, then
// the leading decimal number (optional sign, digits, at most one decimal point) is read; 0 when
// there is none. "1000.4.16" gives 1000.4, "v2" 0, "１０００．５" 1000.5.
double textToNumber(std::string_view text);

// Real to 32-bit integer by truncation toward zero, saturating at the 32-bit range (NaN → 0).
std::int32_t truncToInt(double value);

// Two reals count as equal when they differ by at most 0.0000001.
constexpr bool realsEqual(double a, double b) {
    double d = a - b;
    return d <= 1e-7 && d >= -1e-7;
}

} // namespace tastoria
