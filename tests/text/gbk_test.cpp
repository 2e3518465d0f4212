#include "text/gbk.h"

#include <gtest/gtest.h>
#include <random>

namespace tastoria {
namespace {

TEST(Gbk, RoundTripsEveryCharacterTheProgramUses) {
    const std::string utf8 = "①②③④⑤⑥⑦⑧卍卐·乐删换大回空调八加减左右【】曲谱定义模式 - 按Esc";
    EXPECT_EQ(gbkToUtf8(utf8ToGbk(utf8)), utf8);
}

TEST(Gbk, KnownByteValues) {
    EXPECT_EQ(gbk("乐"), "\xC0\xD6");
    EXPECT_EQ(gbk("删"), "\xC9\xBE");
    EXPECT_EQ(gbk("abc"), "abc");
}

TEST(Gbk, BadInputIsReplacedNotLost) {
    EXPECT_EQ(gbkToUtf8("a\xFF"), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x8E\xB9z"), "a?z"); // an emoji has no GBK form
    // Bytes that are not UTF-8 (a file name from elsewhere) each become one "?" and take
    // nothing after them along.
    EXPECT_EQ(utf8ToGbk("\xFF\xFE.vkb"), "??.vkb");
    EXPECT_EQ(utf8ToGbk("\xE4\xB8x.vkb"), "??x.vkb");
}

TEST(Gbk, CharacterCountFollowsTheWindowRule) {
    struct Case {
        std::string window;
        std::size_t count;
    } cases[] = {
        {"Tab ", 4}, {gbk("删"), 1}, {gbk("八加"), 2}, {"12" + gbk("乐"), 3},
        {"a\xC0", 1}, // a lone lead byte at the end counts as none
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterCount(c.window), c.count) << c.window;
    }
}

TEST(Gbk, CharacterStartsAndBoundarySearch) {
    // 0xB1 0x7C is one character whose second byte equals "|".
    const std::string text = "a\xB1|b||";
    EXPECT_TRUE(isCharacterStart(text, 1));
    EXPECT_FALSE(isCharacterStart(text, 2));
    EXPECT_EQ(findAtBoundary(text, "|"), 4u);
    EXPECT_EQ(findAtBoundary(text, "||"), 4u);
    EXPECT_EQ(findIgnoringCase("xxMpWoLnT", "MPwolnt"), 2u);
    // "\xB1M" is one character: the marker after it does not start at a boundary.
    EXPECT_EQ(findIgnoringCase("\xB1MPwolnt mpwolnt", "MPwolnt"), 9u);
    EXPECT_EQ(findIgnoringCase("MPwoln", "MPwolnt"), std::string::npos);
    EXPECT_EQ(replaceAll(gbk("【q】【"), gbk("【"), "{"), "{q" + gbk("】") + "{");
}

// The search tests occurrences after finding them; it must agree with walking the character
// starts one by one, also in long runs of bytes above 128 and with needles that begin with one.
TEST(Gbk, BoundarySearchAgreesWithAWalkOverTheCharacters) {
    auto walked = [](std::string_view text, std::string_view needle, std::size_t pos) {
        for (std::size_t i = 0; i + needle.size() <= text.size(); i += characterLength(text, i)) {
            if (i >= pos && text.compare(i, needle.size(), needle) == 0) {
                return i;
            }
        }
        return std::string_view::npos;
    };
    std::mt19937 random(3);
    const char alphabet[] = {'|', 'm', 'a', '\xB1', '\xC0', '\x7C', '\xD6'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) {
            c = alphabet[random() % sizeof alphabet];
        }
        for (std::string_view needle : {"|", "||", "\xB1|", "\xC0\xD6", "m|a"}) {
            const std::size_t pos = text.empty() ? 0 : random() % text.size();
            EXPECT_EQ(findAtBoundary(text, needle, pos), walked(text, needle, pos))
                << text << " " << needle << " " << pos;
        }
    }
}

} // namespace
} // namespace tastoria
