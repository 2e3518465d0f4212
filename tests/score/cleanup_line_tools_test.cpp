/*
 * Tests the line tools that tidy note text. They remove empty lines or keep at most one between
 * text lines, double every line break, and wrap lines that are only a link in [url] codes. Each
 * case pairs an input with the exact output expected, and prints the input when a check fails.
 */
#include "score/cleanup_line_tools.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// A line with only spaces, tabs, CRs, the full-width space or a no-break space counts as empty. In
// the second case the blank run between qw and er becomes no empty line, or one. CRLF breaks come
// out as plain LF in both tools.
TEST(CleanupLineTools, EmptyLinesRemovedOrKeptOne) {
    struct Case {
        std::string text;
        std::string removed;
        std::string keptOne;
    } cases[] = {
        {"qw\n\ner", "qw\ner", "qw\n\ner"},
        {"qw  \n \t\n\n  er\n", "qw\ner\n", "qw\n\ner\n"},
        {"qw\r\n\r\ner", "qw\ner", "qw\n\ner"},
        {"qw\n  er", "qw\n  er", "qw\n  er"}, // one line break is no empty line
        {"qw\n\xE3\x80\x80\n\xC2\xA0"
         "er",
         "qw\ner", "qw\n\ner"},
        {"a b\n", "a b\n", "a b\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removeEmptyLines(c.text), c.removed) << c.text;
        EXPECT_EQ(keepOneEmptyLine(c.text), c.keptOne) << c.text;
    }
}

// Each break is written twice in its own form, LF or CRLF. So the one empty line between er and ty
// becomes three empty lines: \n\n turns into \n\n\n\n.
TEST(CleanupLineTools, AddEmptyLinesDoublesEveryLineBreak) {
    EXPECT_EQ(addEmptyLines("qw\ner\n\nty"), "qw\n\ner\n\n\n\nty");
    EXPECT_EQ(addEmptyLines("qw\r\ner"), "qw\r\n\r\ner");
}

// A line is marked only when, apart from spaces and tabs around it, it is one link of a listed
// scheme; the scheme's case is ignored. Trailing blanks are dropped and leading ones kept. Other
// text on the line, a bare scheme, an already marked link and an unknown scheme stay as they are.
TEST(CleanupLineTools, LinkLinesMarked) {
    struct Case {
        std::string text;
        std::string marked;
    } cases[] = {
        {"http://a/b.mid", "[url]http://a/b.mid[/url]"},
        {"  MMS://m/a.wmv \t", "  [url]MMS://m/a.wmv[/url]"},
        {"qw\nrtsp://r/a.rm\ner", "qw\n[url]rtsp://r/a.rm[/url]\ner"},
        {"see http://a/b", "see http://a/b"},
        {"http://a/b c", "http://a/b c"},
        {"http://", "http://"},
        {"[url]http://a/b[/url]", "[url]http://a/b[/url]"},
        {"gopher://a/b\n", "gopher://a/b\n"},
        {"ftp://a\nmmst://b\nmmsu://c\npnm://d\nhttps://e",
         "[url]ftp://a[/url]\n[url]mmst://b[/url]\n[url]mmsu://c[/url]\n[url]pnm://d[/url]\n"
         "[url]https://e[/url]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markLinkLines(c.text), c.marked) << c.text;
    }
}

} // namespace
} // namespace tastoria
