#include "text/split.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitText, FollowsTheSplittingRule) {
    struct Case {
        std::string text;
        std::string separator;
        Pieces pieces;
    } cases[] = {
        {"112.82", ".", {"112", "82"}},
        {"117.", ".", {"117"}},              // empty remainder dropped
        {"", ".", {}},                        // empty text: no pieces
        {".5", ".", {"", "5"}},               // empty first piece kept
        {"a..b", ".", {"a", "", "b"}},        // empty middle piece kept
        {"a  b", " ", {"a", "", "b"}},        // runs of separators give empty words
        {"x m&#&m y", "m&#&m", {"x ", " y"}}, // multi-byte separator
        {"a\r\nb\r\n", "\r\n", {"a", "b"}},
        // A two-byte character whose second byte is "|" is not cut.
        {"a\xB1|b||c", "||", {"a\xB1|b", "c"}},
        {"\xB1|", "|", {"\xB1|"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitText(c.text, c.separator), c.pieces) << c.text;
    }
}

TEST(JoinText, UndoesTheSplit) {
    for (const std::string& text :
         std::vector<std::string>{"a|b|c", "", "a||b", "|x", gbk("点击|加入")}) {
        EXPECT_EQ(joinText(splitText(text, "|"), "|"), text) << text;
    }
}

} // namespace
} // namespace tastoria
