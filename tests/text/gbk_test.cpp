#include "text/gbk.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tastoria
