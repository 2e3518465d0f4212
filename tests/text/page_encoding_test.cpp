/*
 * Checks that pageCharset chooses a charset as a browser does: a byte order mark first, then a
 * meta declaration near the start, with GBK names widened to GB18030. Otherwise it guesses between
 * UTF-8 and GB18030 from the bytes. It also checks that pageAsUtf8 decodes with that choice.
 */
#include "text/gbk.h"
#include "text/page_encoding.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

TEST(PageEncoding, CharsetFoundAsABrowserFindsIt) {
    const std::string gbkNotes = gbk("小星星 qqtt");
    // The last case puts the meta tag after 1100 blanks, where it is not looked for, so the GBK
    // bytes decide.
    struct Case {
        std::string bytes;
        std::string charset;
    } cases[] = {
        {"\xEF\xBB\xBF<meta charset=gbk>" + gbkNotes, "UTF-8"},
        {std::string("\xFF\xFE<\0", 4), "UTF-16LE"},
        {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">", "GB18030"},
        {"<meta charset = 'x-gbk'>", "GB18030"},
        {"<meta charset=\"utf-8\">" + gbkNotes, "UTF-8"},
        {"<meta charset=utf-16>", "UTF-8"},
        {"<meta charset=iso-8859-1>", "WINDOWS-1252"},
        {"<meta charset=big5>", "BIG5"},
        {"<meta charset=no-such-set>" + gbkNotes, "GB18030"},
        {"<p>小星星</p>", "UTF-8"},
        {"<p>" + gbkNotes + "</p>", "GB18030"},
        {std::string(1100, ' ') + "<meta charset=utf-8>" + gbkNotes, "GB18030"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageCharset(c.bytes), c.charset) << c.bytes;
    }
}

TEST(PageEncoding, PageDecodedToUtf8) {
    EXPECT_EQ(pageAsUtf8("<p>" + gbk("小星星") + "</p>"), "<p>小星星</p>");
    EXPECT_EQ(pageAsUtf8("\xEF\xBB\xBF<p>乐</p>"), "<p>乐</p>");
    EXPECT_EQ(pageAsUtf8(std::string("\xFF\xFEq\0w\0", 6)), "qw");
    EXPECT_EQ(pageAsUtf8("<meta charset=gbk>\xC0\xD6\xFF"), "<meta charset=gbk>乐\xEF\xBF\xBD");
}

} // namespace
} // namespace tastoria
