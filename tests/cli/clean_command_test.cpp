/*
 * Runs tastoria-cli clean on forum pages and checks the note text it extracts and the reading of
 * GBK pages. It also checks how the check-box options change the markup that is kept, and the exit
 * codes for bad use.
 */
#include "cli/cli_run.h"
#include "text/gbk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::CliResult;
using test::runCli;
using testing::HasSubstr;

const std::string forumPage = std::string(TASTORIA_TEST_DATA) + "/cleanup/forum_copy.html";

TEST(CleanCommand, PrintsTheNoteLinesAsScoreTextOrUtf8) {
    CliResult score = runCli("clean " + forumPage);
    ASSERT_EQ(score.exitCode, 0) << score.err;
    // The default output is GBK with CRLF line ends and the interference codes stripped.
    EXPECT_EQ(score.out, gbk("\r\n【小星星】 作者：琴友\r\nqqtt yyt\r\nrree wwq\r\nttrr eew\r\n"
                             "ttrr eew\r\nqqtt yyt\r\nrree wwq\r\n(qe) - {tyu}\r\n"));

    CliResult utf8 = runCli("clean --utf8 --keep-interference", test::readFile(forumPage));
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
    // The page comes from standard input. With interference kept, the prefixes stay before the
    // note lines, and lines end in LF.
    EXPECT_THAT(utf8.out, HasSubstr("\nk3Xqqqtt yyt\n8fZ0rree wwq\n"));
}

TEST(CleanCommand, ReadsAGbkPageAndAppliesTheOptions) {
    const std::string page =
        "<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">" +
        gbk("<a href=\"http://x/\">小星星</a><b>qw</b><font color=red>er</font>"
            "<span style=\"display:none\">乱码</span>");
    // The gb2312 meta makes the page read as GBK. Links, bold and colour become bracket tags, and
    // the hidden span is dropped.
    EXPECT_EQ(runCli("clean --utf8", page).out,
              "[url=http://x/]小星星[/url][b]qw[/b][color=red]er[/color]");
    EXPECT_EQ(runCli("clean --utf8 --no-links --no-font-attributes --keep-interference", page).out,
              "小星星qwer乱码");
}

TEST(CleanCommand, HelpListsTheCheckBoxesAndBadWordsAreRefused) {
    CliResult help = runCli("clean --help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* caption :
         {"屏蔽图片", "屏蔽超链接", "屏蔽对象", "屏蔽文字", "屏蔽字体属性", "屏蔽干扰码",
          "屏蔽字颜色", "屏蔽字体尺寸", "屏蔽字体类型", "屏蔽粗体", "屏蔽斜体", "屏蔽下划线"}) {
        EXPECT_THAT(help.out, HasSubstr(caption));
    }
    // Usage errors exit 2, and an unreadable file exits 1.
    EXPECT_EQ(runCli("clean --no-such-option").exitCode, 2);
    EXPECT_EQ(runCli("clean a.html b.html").exitCode, 2);
    CliResult missing = runCli("clean /nonexistent/page.html");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot read"));
}

} // namespace
} // namespace tastoria
