/*
 * Pins the number readers: atoiText behaves as C atoi, and textToNumber reads only a leading plain
 * decimal, full-width forms too. truncToInt cuts toward zero and clamps, and realsEqual uses a
 * tolerance.
 */
#include "text/gbk.h"
#include "text/numbers.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// Overflow clamps: 99999999999 gives INT_MAX, and the minimum is written as -2147483647 - 1
// because 2147483648 does not fit an int. A sign followed by a blank reads as 0.
TEST(AtoiText, BehavesAsCAtoi) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"45abc", 45}, {" 45", 45}, {"\t\r\n 7", 7}, {"abc", 0}, {"", 0},   {"-12x", -12},
        {"+3", 3},     {"0012", 12}, {"1 2", 1},     {"- 1", 0}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(atoiText(c.text), c.value) << c.text;
    }
}

TEST(TextToNumber, ReadsTheLeadingDecimalNumber) {
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"1000.4.16", 1000.4},
        {"1000.5", 1000.5},
        {"1000.4.17", 1000.4},
        {"  7", 7},
        {"-2.5x", -2.5},
        {"+3", 3},
        {".5", 0.5},
        {"12.", 12},
        {"v2", 0},
        {"", 0},
        {"-", 0},
        {"1e5", 1}, // a decimal number, not an exponent
        // Full-width digits, signs and full stop count as their ordinary forms.
        {gbk("１０００．５"), 1000.5},
        {gbk("－１２"), -12},
        {gbk("１０版"), 10},
    };
    for (const Case& c : cases) {
        // DOUBLE_EQ allows four units in the last place, so 1000.4 read from text need not match
        // the literal bit for bit.
        EXPECT_DOUBLE_EQ(textToNumber(c.text), c.value) << c.text;
    }
}

TEST(TruncToInt, TruncatesTowardZero) {
    EXPECT_EQ(truncToInt(101.6), 101);
    EXPECT_EQ(truncToInt(-1.9), -1);
    EXPECT_EQ(truncToInt(127.0), 127);
    EXPECT_EQ(truncToInt(1e12), 2147483647);
}

TEST(RealsEqual, UsesTheTolerance) {
    EXPECT_TRUE(realsEqual(101.0, 101.00000009));
    EXPECT_FALSE(realsEqual(101.0, 101.5)); // 203 halved is not 101
    EXPECT_TRUE(realsEqual(38.0, 76.0 / 2));
}

} // namespace
} // namespace tastoria
