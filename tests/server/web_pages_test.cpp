/*
 * Tests the web layer's pieces that need no store or server: HtmlWriter escaping and
 * percent-encoding, the page builders, LibraryIndex search, filtering, sorting and paging,
 * Accept-Language choice, and query and cookie parsing. The page tests put hostile text in every
 * field and check that its escaped form appears while no markup fragment does, and that every form
 * except the search posts with the CSRF token. The library tests build StoredScore lists directly,
 * with names converted to GBK, and compare the names the index returns, in order.
 */
#include "server/web/html_writer.h"
#include "server/web/library_index.h"
#include "server/web/request_fields.h"
#include "server/web/web_pages.h"
#include "server/web/web_texts.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace tastoria::server::web {
namespace {

// Texts an uploader or a visitor may send, each of which would run or break out of its place if
// it reached a page unescaped.
const std::vector<std::string> kHostile = {
    "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>",
    "'><svg onload=alert(1)>",   "</textarea><script>alert(1)</script>",
    "</pre><iframe src=//evil>", "&lt;script&gt; & &amp;",
};

// Whether html holds text only as the writer escapes it: no hostile markup, and the text's own
// characters as references.
void expectEscaped(const std::string& html, const std::string& text, const std::string& where) {
    // The fragments that would start an element if the text were not escaped.
    for (std::string_view markup : {"<script>alert", "<img", "<svg", "<iframe"}) {
        EXPECT_EQ(html.find(markup), std::string::npos) << where << " let through " << markup;
    }
    std::string escaped;
    // The expected text is escaped with appendEscaped, so the page must contain exactly that form.
    appendEscaped(escaped, text);
    EXPECT_NE(html.find(escaped), std::string::npos) << where << " lost " << text;
}

TEST(HtmlWriter, EscapesTextAndKeepsOnlyItsOwnMarkup) {
    HtmlWriter w;
    // markup is copied as given, while text escapes " ' < > & and turns the embedded NUL (the
    // string is 3 bytes long) into U+FFFD, the bytes EF BF BD.
    w.markup("<p title=\"").text("a\"b'<c>&").markup("\">").text(std::string("x\0y", 3));
    w.markup("</p>").number(-42);
    EXPECT_EQ(w.html(), "<p title=\"a&quot;b&#39;&lt;c&gt;&amp;\">x\xEF\xBF\xBDy</p>-42");
    // Non-ASCII text is encoded as its UTF-8 bytes, a space as %20 rather than '+', and / ? = &
    // are encoded too.
    EXPECT_EQ(percentEncoded("月 a/b?c=d&e"), "%E6%9C%88%20a%2Fb%3Fc%3Dd%26e");
}

TEST(WebPages, EveryFieldOfEveryPageIsShownAsText) {
    const AssetAddresses assets{"/s.css", "/s.js", "/a.js", "/w.js", "/f.js", "/sf.sf2"};
    for (const std::string& bad : kHostile) {
        PageFrame frame;
        frame.assets = &assets;
        // The moderator's name and the form token are hostile as well, so the page frame is
        // covered too.
        frame.moderator = bad;
        frame.csrfToken = bad;
        // One published score whose name, author and category are all the hostile text in GBK,
        // under a 32-character checksum.
        LibraryIndex index({StoredScore{
            ServerFileName{utf8ToGbk(bad), utf8ToGbk(bad), utf8ToGbk(bad), std::string(32, 'A')},
            ScoreState::Published, 1, 2}});
        LibraryQuery query{bad, "", LibrarySort::Newest, 1};
        LibraryResult everything = index.find(LibraryQuery{});
        expectEscaped(libraryPage(frame, query, everything, index), bad, "library");

        // No published time makes this a pending view; setting publishedMs below covers the
        // published view.
        ScoreView view{std::string(32, 'A'), bad, bad, bad, bad, 1, std::nullopt};
        expectEscaped(scorePage(frame, view, Notice{bad}), bad, "score page");
        view.publishedMs = 2;
        expectEscaped(scorePage(frame, view, std::nullopt), bad, "published score page");
        expectEscaped(uploadPage(frame, UploadFields{bad, bad, bad, bad}, Notice{bad}), bad,
                      "upload");
        expectEscaped(signInPage(frame, bad, Notice{bad}), bad, "sign-in");
        ReviewLogLine line{1, bad, ReviewAction::Remove, bad, bad, bad};
        expectEscaped(reviewPage(frame, {view}, {line}, Notice{bad}), bad, "review");
        expectEscaped(messagePage(frame, bad, bad), bad, "message");
    }
}

TEST(WebPages, FormsCarryTheTokenAndPostOnly) {
    const AssetAddresses assets{"/s.css", "/s.js", "/a.js", "/w.js", "/f.js", "/sf.sf2"};
    PageFrame frame;
    frame.assets = &assets;
    frame.moderator = "m";
    frame.csrfToken = "TOKEN";
    ScoreView pending{std::string(32, 'A'), "n", "a", "普通单音", "qwe", 1, std::nullopt};
    for (const std::string& html :
         {uploadPage(frame, {}, std::nullopt), signInPage(frame, "", std::nullopt),
          reviewPage(frame, {pending}, {}, std::nullopt),
          scorePage(frame, pending, std::nullopt)}) {
        std::size_t forms = 0;
        // Takes each form from its <form to the following </form>.
        for (std::size_t at = html.find("<form"); at != std::string::npos;
             at = html.find("<form", at + 1)) {
            const std::string form = html.substr(at, html.find("</form>", at) - at);
            // GET forms are skipped, since they post nothing.
            if (form.find("method=\"get\"") != std::string::npos) {
                continue; // the search
            }
            ++forms;
            EXPECT_NE(form.find("method=\"post\""), std::string::npos) << form;
            EXPECT_NE(form.find("name=\"csrf\" value=\"TOKEN\""), std::string::npos) << form;
        }
        // Each page must have at least one posting form.
        EXPECT_GT(forms, 0u);
    }
}

// Four published scores, each with its own checksum letter; their published times fall from 50 to
// 20.
std::vector<StoredScore> library() {
    auto score = [](std::string name, std::string author, std::string category, char sum,
                    std::int64_t published) {
        return StoredScore{ServerFileName{utf8ToGbk(name), utf8ToGbk(author), utf8ToGbk(category),
                                          std::string(32, sum)},
                           ScoreState::Published, 0, published};
    };
    // Newest first, as the store lists them.
    return {score("月光 Sonata", "贝多芬", "高难欣赏", 'A', 50),
            score("小星星", "Mozart", "普通单音", 'B', 40),
            score("欢乐颂", "贝多芬", "普通和弦", 'C', 30),
            score("啊朋友再见", "佚名", "普通单音", 'D', 20)};
}

// Defaults: no category filter, newest first, first page.
LibraryQuery searching(std::string text, std::string category = "",
                       LibrarySort sort = LibrarySort::Newest, std::size_t page = 1) {
    return LibraryQuery{std::move(text), std::move(category), sort, page};
}

std::vector<std::string> names(const LibraryResult& result) {
    std::vector<std::string> found;
    for (const LibraryEntry* entry : result.rows) {
        found.push_back(entry->name);
    }
    return found;
}

TEST(LibraryIndex, SearchesFiltersSortsAndPages) {
    LibraryIndex index(library());
    struct Case {
        LibraryQuery query;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {searching(""), {"月光 Sonata", "小星星", "欢乐颂", "啊朋友再见"}},
        {searching("贝多芬"), {"月光 Sonata", "欢乐颂"}},
        {searching("sonata"), {"月光 Sonata"}}, // any letter case
        {searching("MOZART"), {"小星星"}},      // the author too
        {searching("贝多芬 欢乐"), {"欢乐颂"}}, // every word
        {searching("Sonata贝多芬"), {}},        // not across name and author
        {searching("", "普通单音"), {"小星星", "啊朋友再见"}},
        {searching("", "", LibrarySort::Author), {"小星星", "月光 Sonata", "欢乐颂", "啊朋友再见"}},
        // GBK order, the order of the characters' readings: a, huan, xiao, yue.
        {searching("", "", LibrarySort::Name), {"啊朋友再见", "欢乐颂", "小星星", "月光 Sonata"}},
    };
    for (const Case& test : cases) {
        LibraryResult result = index.find(test.query);
        EXPECT_EQ(names(result), test.expected) << test.query.text << "/" << test.query.category;
        EXPECT_EQ(result.matched, test.expected.size());
    }
    // Counts the scores in a category without a query.
    EXPECT_EQ(index.countIn("普通单音"), 2u);
}

TEST(LibraryIndex, PagesOfFiftyClampedToTheLast) {
    std::vector<StoredScore> many;
    // n0 gets the largest published time, so it is the newest.
    for (int i = 0; i < 120; ++i) {
        many.push_back(
            StoredScore{ServerFileName{"n" + std::to_string(i), "a", "c", std::string(32, 'A')},
                        ScoreState::Published, 0, 120 - i});
    }
    LibraryIndex index(many);
    // With 50 rows per page, 120 scores make 3 pages; the third holds 20 rows and starts at n100.
    LibraryResult third = index.find(searching("", "", LibrarySort::Newest, 3));
    EXPECT_EQ(third.pages, 3u);
    EXPECT_EQ(third.rows.size(), 20u);
    EXPECT_EQ(third.rows.front()->name, "n100");
    // A page past the end is clamped to the last page.
    EXPECT_EQ(index.find(searching("", "", LibrarySort::Newest, 99)).page, 3u);
    LibraryResult none = index.find(searching("nothing"));
    // A search with no matches still reports one page, with no rows.
    EXPECT_EQ(none.pages, 1u);
    EXPECT_TRUE(none.rows.empty());
}

TEST(WebTexts, EnglishOnlyForABrowserThatPrefersIt) {
    const std::vector<std::pair<std::string, Language>> cases = {
        {"", Language::Chinese},
        {"en-US,en;q=0.9", Language::English},
        {"zh-CN,zh;q=0.9,en;q=0.8", Language::Chinese},
        {"en-GB,en;q=0.9,zh-CN;q=0.8", Language::English},
        {"zh;q=0.5,en;q=0.6", Language::English},
        {"en;q=0.5, zh-TW;q=0.5", Language::English}, // equal: the first named
        {"de-DE,de;q=0.9", Language::Chinese},
        {"de,en;q=0", Language::Chinese}, // q=0: not acceptable
        {"eng,zhx", Language::Chinese},   // neither language
        {"en;q=bad", Language::Chinese},
    };
    for (const auto& [header, expected] : cases) {
        EXPECT_EQ(preferredLanguage(header), expected) << header;
    }
}

TEST(RequestFields, QueryValuesAndCookies) {
    // '+' decodes to a space and %E6%9C%88 to 月; the first q wins over the later one.
    EXPECT_EQ(queryValue("q=%E6%9C%88+x&page=2&q=other", "q"), "月 x");
    EXPECT_EQ(queryValue("page=2", "q"), "");
    // A key without '=' yields an empty value, the same as a missing key.
    EXPECT_EQ(queryValue("q", "q"), "");
    // Escapes that are not valid are kept literally.
    EXPECT_EQ(queryValue("q=%zz%4", "q"), "%zz%4");
    HttpRequest request;
    // Both header spellings are read, and spaces around a cookie's name and value are trimmed.
    request.headers = {{"cookie", "a=1; tastoria_session = abc ;x=y"}, {"Cookie", "b=2"}};
    EXPECT_EQ(cookieValue(request, "tastoria_session"), "abc");
    EXPECT_EQ(cookieValue(request, "b"), "2");
    // A name matches only as a whole, never as the end of a longer name.
    EXPECT_EQ(cookieValue(request, "session"), "");
}

} // namespace
} // namespace tastoria::server::web
