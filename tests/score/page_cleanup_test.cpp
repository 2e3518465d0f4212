/*
 * Tests how a copied HTML page becomes forum-code text. Links, images, font tags and media objects
 * become bracketed codes, and block tags become line breaks. Entities are decoded, and hidden or
 * tiny "interference" text is dropped unless the options keep it. Each CleanupOptions flag turns
 * one kind of output off. The parameterised cases pair a snippet and its options with the exact
 * text expected. Further tests cover a stored forum page, deep nesting and the font-attribute
 * setter.
 */
#include "score/page_cleanup.h"
#include "support/test_support.h"
#include "text/file_bytes.h"

#include <gtest/gtest.h>

namespace tastoria {
namespace {

// The page is read from the directory named by the TASTORIA_TEST_DATA macro. value() throws if
// nothing was read.
std::string forumCopy() {
    return readFileBytes(std::string(TASTORIA_TEST_DATA) + "/cleanup/forum_copy.html").value();
}

// By default the hidden text inside each note line is dropped. What remains is a leading line
// break, the title line and seven note lines.
TEST(PageCleanup, ForumCopyCleansToTheNoteLines) {
    EXPECT_EQ(cleanPage(forumCopy(), {}), "\n【小星星】 作者：琴友\n"
                                          "qqtt yyt\n"
                                          "rree wwq\n"
                                          "ttrr eew\n"
                                          "ttrr eew\n"
                                          "qqtt yyt\n"
                                          "rree wwq\n"
                                          "(qe) - {tyu}\n");
}

// With dropInterference off, each line keeps its hidden text in front of the notes. The bold, size
// and italic tags around that text appear as forum codes.
TEST(PageCleanup, ForumCopyKeepsTheInterferenceWhenAsked) {
    EXPECT_EQ(cleanPage(forumCopy(), {.dropInterference = false}), "\n【小星星】 作者：琴友\n"
                                                                   "k3Xqqqtt yyt\n"
                                                                   "8fZ0rree wwq\n"
                                                                   "x9ttrr eew\n"
                                                                   "xxnestedyyttrr eew\n"
                                                                   "[b]jam[/b]qqtt yyt\n"
                                                                   "[size=0px]Q7[/size]rree wwq\n"
                                                                   "deep[i]er[/i](qe) - {tyu}\n");
}

// name becomes the suffix of the test's name through the lambda at the end of the instantiation,
// so it must be a valid gtest name, made of letters, digits and underscores.
struct Case {
    const char* name;
    std::string html;
    CleanupOptions options;
    std::string text;
};

class PageCleanupRules : public testing::TestWithParam<Case> {};

TEST_P(PageCleanupRules, Converts) {
    EXPECT_EQ(cleanPage(GetParam().html, GetParam().options), GetParam().text);
}

// The options are built with the setter because it sets six flags together, as the last test
// checks.
CleanupOptions fontAttributesDropped() {
    CleanupOptions options;
    options.setDropFontAttributes(true);
    return options;
}

// The class id picks the kind of code. This object gives a [wmv] code from its URL param and, when
// it stands between text, sits on a line of its own.
const std::string wmvObject =
    R"(<OBJECT classid="CLSID:6BF52A52-394A-11D3-B153-00C04F79FAA6"><param name="URL" )"
    R"(value="mms://m/a.wmv"></OBJECT>)";
// The movie appears both as a param and as an embed, yet the object must give one [swf] code, not
// two.
const std::string flashObject =
    R"(<object classid="clsid:d27cdb6e-ae6d-11cf-96b8-444553540000"><param name="movie" )"
    R"(value="http://f/p.swf"><embed src="http://f/p.swf" )"
    R"(type="application/x-shockwave-flash"></object>)";

// Font codes nest with colour outermost, then size, then face. Runs of breaks, whether CRLF, LF or
// br, join into one LF. Text styled at 10px or at 0.5pt is kept as ordinary text. The jammer class
// matches as a whole class word in any case, so "jammers" is kept while "Jammer" and "jammer" are
// dropped. A hidden span left unclosed ends with its parent paragraph, so the w in the next
// paragraph survives. With dropText set, link codes, images and line breaks are kept while their
// text goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageCleanupRules,
    testing::Values(
        Case{"LinkBecomesUrlCode",
             R"(<a href="http://x/y?a=1&amp;b=2" onclick='go()'>歌</a>)",
             {},
             "[url=http://x/y?a=1&b=2]歌[/url]"},
        Case{"LinkDropped", R"(<a href="http://x/y">歌</a>)", {.dropLinks = true}, "歌"},
        Case{"AnchorWithoutAddressIsText", R"(<a name="top">歌</a>)", {}, "歌"},
        Case{"LinkAroundItsOwnImageIsTheImageLine",
             R"(a<a href="http://x/i.png"> <img src="http://x/i.png"> </a>b)",
             {},
             "a\n[img]http://x/i.png[/img]\nb"},
        Case{"LinkAroundAnotherImageKeepsBoth",
             R"(<a href="http://x/"><img src="http://x/i.png"></a>)",
             {},
             "[url=http://x/]\n[img]http://x/i.png[/img]\n[/url]"},
        Case{"ImageDropped", R"(a<img src="http://x/i.png">b)", {.dropImages = true}, "ab"},
        Case{"FontCodesOutermostColour",
             R"(<font face="宋体" size="4" color="red">qw</font>)",
             {},
             "[color=red][size=4][font=宋体]qw[/font][/size][/color]"},
        Case{"ColourAloneDropped",
             R"(<font color="red" size="4">qw</font>)",
             {.dropColors = true},
             "[size=4]qw[/size]"},
        Case{"BoldItalicUnderline",
             "<b>1</b><strong>2</strong><i>3</i><u>4</u>",
             {},
             "[b]1[/b][b]2[/b][i]3[/i][u]4[/u]"},
        Case{"FontAttributesDroppedAtOnce",
             R"(<font color="red" size="4" face="x"><b>1</b><i>2</i><u>3</u></font>)",
             fontAttributesDropped(), "123"},
        Case{"WindowsMediaObject", "a" + wmvObject + "b", {}, "a\n[wmv]mms://m/a.wmv[/wmv]\nb"},
        Case{"FlashObjectOnceNotTwice", flashObject, {}, "\n[swf]http://f/p.swf[/swf]\n"},
        Case{"FlashEmbed",
             R"(<embed src="http://f/q.swf" type="application/x-shockwave-flash">)",
             {},
             "\n[swf]http://f/q.swf[/swf]\n"},
        Case{"RealPlayerObject",
             R"(<object classid="clsid:CFCDAA03-8BE4-11cf-B84B-0020AFBBCCFA">)"
             R"(<param name="src" value="rtsp://r/a.rm"></object>)",
             {},
             "\n[rm]rtsp://r/a.rm[/rm]\n"},
        Case{"ObjectsDropped", "a" + wmvObject + flashObject + "b", {.dropObjects = true}, "ab"},
        Case{"TextDroppedKeepsLinksImagesAndLines",
             R"(x<a href="u">t</a> <b>y</b><br><font color="red">z</font><img src="i">)",
             {.dropText = true},
             "[url=u][/url]\n[img]i[/img]\n"},
        Case{"EntitiesDecoded", "&nbsp;&amp;&quot;&lt;&gt;&#20048;", {}, " &\"<>乐"},
        Case{"BreaksParagraphsAndBlocks",
             "a<br>b<p>c</p>d<div>e</div><ul><li>f</li></ul>g",
             {},
             "a\nb\nc\nd\ne\nf\ng"},
        Case{"RunsOfLineBreaksJoinedAndCrRemoved", "a\r\n\r\n\n b<br><br/><br>c", {}, "a\n b\nc"},
        Case{"ScriptsStylesAndCommentsRemoved",
             "<style>b{x:y}</style>a<SCRIPT>alert('x<b>')</SCRIPT><!-- c -->b",
             {},
             "ab"},
        Case{"TenPixelsIsNoInterference", R"(<font style="font-size:10px">qw</font>)", {}, "qw"},
        Case{"HalfAPointIsNoInterference", R"(<span style="font-size:0.5pt">qw</span>)", {}, "qw"},
        Case{
            "JammerClassIsInterference",
            R"(q<font class="Jammer">x</font><span class="a jammer b">y</span><b class="jammers">w</b>)",
            {},
            "q[b]w[/b]"},
        Case{"HiddenDivIsInterferenceToo",
             R"(q<div hidden>x</div><p style="display:none">y</p>w)",
             {},
             "qw"},
        Case{"UnclosedHiddenSpanEndsWithItsParent",
             R"(<p>q<span style="display:none">x</p><p>w</p>)",
             {},
             "\nq\nw\n"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The page has 200000 spans that are never closed. It must still clean to its text, qw, without a
// call stack as deep as the nesting.
TEST(PageCleanup, DeeplyNestedPageNeedsNoDeepStack) {
    std::string html;
    for (int i = 0; i < 200000; ++i) {
        html += "<span>";
    }
    html += "qw";
    EXPECT_EQ(cleanPage(html, {}), "qw");
}

// The setter sets or clears colour, size, face, bold, italic and underline together. Clearing them
// gives back a default CleanupOptions, which shows that no other field is touched.
TEST(PageCleanup, SetDropFontAttributesSetsAndClearsTheSix) {
    CleanupOptions options;
    options.setDropFontAttributes(true);
    EXPECT_TRUE(options.dropColors && options.dropSizes && options.dropFaces && options.dropBold &&
                options.dropItalic && options.dropUnderline);
    options.setDropFontAttributes(false);
    EXPECT_EQ(options, CleanupOptions{});
}

} // namespace
} // namespace tastoria
