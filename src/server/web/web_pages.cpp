/*
 * Builds the HTML of the score server's browser pages as whole strings: the library list with
 * search, sort and paging, a score's page with its player and download link, the upload and
 * sign-in forms, the moderators' review page and a plain message page. Each public page function
 * opens with pageStart, writes its content into one HtmlWriter, closes with pageEnd and returns
 * the writer's take. The PageFrame passed in supplies the language of the texts, the asset
 * addresses, the form token and the signed-in moderator, if any. The moderator decides whether the
 * review link, the sign-out form and the review buttons appear.
 */
#include "server/web/web_pages.h"

#include "base/local_minute.h"
#include "server/web/html_writer.h"

#include <array>

namespace tastoria::server::web {

namespace {

// The categories in the order the search select and the upload radios list them; the first is the
// one the upload form preselects when no category was chosen.
constexpr std::array<std::string_view, 4> kCategories = {"普通单音", "普通和弦", "复杂和弦",
                                                         "高难欣赏"};

// Newest breaks out of the switch to the shared return after it, so the default sort has its name
// in one place.
std::string_view sortName(LibrarySort sort) {
    switch (sort) {
    case LibrarySort::Name:
        return "name";
    case LibrarySort::Author:
        return "author";
    case LibrarySort::Newest:
        break;
    }
    return "newest";
}

// The checksum is percent-encoded for the path; callers append ".json" for the note events or
// ".vkb" for the file to this same address.
std::string scoreAddress(std::string_view checksum) {
    return "/score/" + percentEncoded(checksum);
}

// The hidden field every form carries against requests forged by other sites.
void csrfField(HtmlWriter& w, const PageFrame& frame) {
    // Every POST form on these pages calls this, so each one posts the frame's token in a field
    // named csrf, which the handlers compare with the visit's token.
    w.markup("<input type=\"hidden\" name=\"csrf\" value=\"").text(frame.csrfToken).markup("\">");
}

// An empty optional writes nothing; a good notice is announced politely as a status, any other as
// an alert.
void notice(HtmlWriter& w, const std::optional<Notice>& notice) {
    if (!notice) {
        return;
    }
    w.markup(notice->good ? Markup("<p class=\"notice good\" role=\"status\">")
                          : Markup("<p class=\"notice\" role=\"alert\">"))
        .text(notice->text)
        .markup("</p>");
}

// The page's head and site header; the caller writes the content, then pageEnd.
void pageStart(HtmlWriter& w, const PageFrame& frame, std::string_view title) {
    // The frame's language picks the text table, which also supplies the lang attribute of the
    // html element.
    const WebTexts& t = webTexts(frame.language);
    w.markup("<!DOCTYPE html>\n<html lang=\"").text(t.htmlLanguage).markup("\"><head>");
    w.markup("<meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<meta name=\"referrer\" content=\"same-origin\">");
    w.markup("<title>").text(title).markup(" - ").text(t.siteName).markup("</title>");
    // Style and script come only from asset addresses, and the script is deferred, so no page
    // needs inline script under the strict Content-Security-Policy.
    w.markup("<link rel=\"stylesheet\" href=\"").text(frame.assets->style).markup("\">");
    w.markup("<script src=\"").text(frame.assets->script).markup("\" defer></script>");
    w.markup("</head><body><header class=\"site\"><a class=\"brand\" href=\"/\">")
        .text(t.siteName)
        .markup("</a><nav><a href=\"/\">")
        .text(t.navLibrary)
        .markup("</a><a href=\"/upload\">")
        .text(t.navUpload)
        .markup("</a>");
    // Signing out changes state, so it is a POST form with the token rather than a link.
    if (frame.moderator) {
        w.markup("<a href=\"/review\">").text(t.navReview).markup("</a><span>");
        w.text(t.signedInAs).text(*frame.moderator).markup("</span>");
        w.markup("<form method=\"post\" action=\"/signout\" enctype=\"multipart/form-data\">");
        csrfField(w, frame);
        w.markup("<button type=\"submit\">").text(t.signOut).markup("</button></form>");
    } else {
        w.markup("<a href=\"/signin\">").text(t.navSignIn).markup("</a>");
    }
    w.markup("</nav></header><main>");
}

// Closes the main element that pageStart opened, so the two must be called as a pair around the
// content.
void pageEnd(HtmlWriter& w, const PageFrame& frame) {
    w.markup("</main><footer class=\"site\">")
        .text(webTexts(frame.language).footer)
        .markup("</footer></body></html>\n");
}

// The selected attribute is written inside the same closing markup as the value's quote, so
// exactly one of the two endings follows the value.
void option(HtmlWriter& w, std::string_view value, std::string_view shown, bool selected) {
    w.markup("<option value=\"")
        .text(value)
        .markup(selected ? Markup("\" selected>") : Markup("\">"));
    w.text(shown).markup("</option>");
}

// The time is shown as the local minute text of the millisecond value; the element carries no
// machine-readable datetime attribute.
void timeElement(HtmlWriter& w, std::int64_t ms) {
    w.markup("<time>").text(localMinuteText(ms)).markup("</time>");
}

// A radio is checked when its value equals checked, or, when checked is empty, when it is the
// first category; a checked value matching no category leaves every radio unchecked.
void categoryRadios(HtmlWriter& w, Language language, std::string_view checked) {
    for (std::string_view category : kCategories) {
        const bool on = checked == category || (checked.empty() && category == kCategories[0]);
        w.markup("<label><input type=\"radio\" name=\"category\" value=\"").text(category);
        w.markup(on ? Markup("\" checked> ") : Markup("\"> "))
            .text(categoryShown(language, category));
        w.markup("</label> ");
    }
}

// The moderators' buttons for one score: approve and reject while it waits, remove once it is
// published.
void reviewButtons(HtmlWriter& w, const PageFrame& frame, const ScoreView& score) {
    // Each button is its own form posting csrf, checksum and action to /review, so one handler
    // receives approve, reject and remove; publishedMs decides which set is shown.
    const WebTexts& t = webTexts(frame.language);
    auto button = [&](std::string_view action, std::string_view caption) {
        w.markup("<form method=\"post\" action=\"/review\" enctype=\"multipart/form-data\">");
        csrfField(w, frame);
        w.markup("<input type=\"hidden\" name=\"checksum\" value=\"").text(score.checksum);
        w.markup("\"><input type=\"hidden\" name=\"action\" value=\"").text(action);
        w.markup("\"><button type=\"submit\">").text(caption).markup("</button></form>");
    };
    w.markup("<div class=\"actions\">");
    if (score.publishedMs) {
        button("remove", t.remove);
    } else {
        button("approve", t.approve);
        button("reject", t.reject);
    }
    w.markup("</div>");
}

// The section starts hidden and carries everything the player script needs as data attributes: the
// events address, the synth and SoundFont addresses and the status texts in the page's language.
// Stop starts disabled and the clock at 0:00.
void player(HtmlWriter& w, const PageFrame& frame, const ScoreView& score) {
    const WebTexts& t = webTexts(frame.language);
    const AssetAddresses& a = *frame.assets;
    w.markup("<section id=\"player\" class=\"player\" hidden data-events=\"")
        .text(scoreAddress(score.checksum) + ".json")
        .markup("\" data-soundfont=\"")
        .text(a.soundFont)
        .markup("\" data-synth-script=\"")
        .text(a.synthScript)
        .markup("\" data-synth-worklet=\"")
        .text(a.synthWorklet)
        .markup("\" data-fluidsynth=\"")
        .text(a.fluidsynth)
        .markup("\" data-text-loading=\"")
        .text(t.loading)
        .markup("\" data-text-playing=\"")
        .text(t.playing)
        .markup("\" data-text-ended=\"")
        .text(t.ended)
        .markup("\" data-text-failed=\"")
        .text(t.playFailed)
        .markup("\"><button type=\"button\" class=\"play primary\">")
        .text(t.listen)
        .markup("</button><button type=\"button\" class=\"stop\" disabled>")
        .text(t.stop)
        .markup("</button><progress max=\"1\" value=\"0\"></progress>"
                "<span class=\"clock\">0:00 / 0:00</span>"
                "<span class=\"status\" role=\"status\"></span></section>");
}

// A published score shows its publication time; a pending one shows its upload time instead.
void scoreFacts(HtmlWriter& w, const PageFrame& frame, const ScoreView& score) {
    const WebTexts& t = webTexts(frame.language);
    w.markup("<dl class=\"facts\"><dt>").text(t.author).markup("</dt><dd>").text(score.author);
    w.markup("</dd><dt>").text(t.category).markup("</dt><dd>");
    w.text(categoryShown(frame.language, score.category)).markup("</dd>");
    if (score.publishedMs) {
        w.markup("<dt>").text(t.published).markup("</dt><dd>");
        timeElement(w, *score.publishedMs);
    } else {
        w.markup("<dt>").text(t.uploaded).markup("</dt><dd>");
        timeElement(w, score.uploadedMs);
    }
    w.markup("</dd></dl>");
}

} // namespace

// The first parameter gets "?" because the address is still just "/", later ones get "&". Defaults
// are left out: empty text, empty category, Newest sort and page 1 or less. Example: text "bach",
// sort Author, page 3 gives "/?q=bach&sort=author&page=3".
std::string libraryAddress(const LibraryQuery& query) {
    std::string address = "/";
    auto add = [&](std::string_view name, std::string_view value) {
        address += address.size() == 1 ? "?" : "&";
        address += name;
        address += '=';
        address += percentEncoded(value);
    };
    if (!query.text.empty()) {
        add("q", query.text);
    }
    if (!query.category.empty()) {
        add("category", query.category);
    }
    if (query.sort != LibrarySort::Newest) {
        add("sort", sortName(query.sort));
    }
    if (query.page > 1) {
        add("page", std::to_string(query.page));
    }
    return address;
}

// The search form submits by GET to "/", so its q, category and sort fields arrive as the same
// parameters libraryAddress writes.
std::string libraryPage(const PageFrame& frame, const LibraryQuery& query,
                        const LibraryResult& result, const LibraryIndex& index) {
    const WebTexts& t = webTexts(frame.language);
    HtmlWriter w;
    pageStart(w, frame, t.navLibrary);
    w.markup("<h1>").text(t.siteName).markup("</h1>");

    w.markup("<form id=\"search\" class=\"search\" method=\"get\" action=\"/\" role=\"search\">");
    w.markup("<input type=\"search\" name=\"q\" aria-label=\"").text(t.searchLabel);
    w.markup("\" placeholder=\"").text(t.searchPlaceholder).markup("\" value=\"").text(query.text);
    w.markup("\"><select name=\"category\" aria-label=\"").text(t.category).markup("\">");
    // The empty value stands for all categories and is selected when the query has none.
    option(w, "", t.allCategories, query.category.empty());
    for (std::string_view category : kCategories) {
        // Each category option shows its count from the whole index, whatever the current search.
        option(w, category,
               std::string(categoryShown(frame.language, category)) + " (" +
                   std::to_string(index.countIn(category)) + ")",
               query.category == category);
    }
    w.markup("</select><select name=\"sort\" aria-label=\"").text(t.sortLabel).markup("\">");
    option(w, "newest", t.sortNewest, query.sort == LibrarySort::Newest);
    option(w, "name", t.sortName, query.sort == LibrarySort::Name);
    option(w, "author", t.sortAuthor, query.sort == LibrarySort::Author);
    w.markup("</select><button type=\"submit\">").text(t.searchButton).markup("</button></form>");

    // The part that search as you type replaces.
    w.markup("<div id=\"results\"><p class=\"counts\">");
    // total counts the whole index. With neither text nor category only that total is filled in;
    // otherwise the 'm' placeholder gets the matched count and 'n' the total.
    const std::string total = std::to_string(index.size());
    if (query.text.empty() && query.category.empty()) {
        w.text(filledIn(t.countAll, 'n', total));
    } else {
        w.text(filledIn(filledIn(t.countMatched, 'm', std::to_string(result.matched)), 'n', total));
    }
    w.markup("</p>");
    if (result.rows.empty()) {
        w.markup("<p>").text(t.noScores).markup("</p>");
    } else {
        w.markup("<table class=\"scores\"><thead><tr><th>").text(t.columnName);
        w.markup("</th><th>").text(t.columnAuthor).markup("</th><th>").text(t.columnCategory);
        w.markup("</th><th>").text(t.columnPublished).markup("</th></tr></thead><tbody>");
        // Rows link to the score's page by checksum and show the entry's publication time.
        for (const LibraryEntry* entry : result.rows) {
            w.markup("<tr><td><a href=\"").text(scoreAddress(entry->checksum)).markup("\">");
            w.text(entry->name).markup("</a></td><td>").text(entry->author).markup("</td><td>");
            w.text(categoryShown(frame.language, entry->category)).markup("</td><td>");
            timeElement(w, entry->publishedMs);
            w.markup("</td></tr>");
        }
        w.markup("</tbody></table>");
    }
    // Paging appears only with more than one page. other copies the query so the links keep q,
    // category and sort. Example: page 2 of 3 links back to the address without a page parameter,
    // since page 1 is omitted, and forward to page=3.
    if (result.pages > 1) {
        w.markup("<nav class=\"pages\">");
        LibraryQuery other = query;
        // No previous link on the first page, and no next link on the last.
        if (result.page > 1) {
            other.page = result.page - 1;
            w.markup("<a rel=\"prev\" href=\"").text(libraryAddress(other)).markup("\">");
            w.text(t.previousPage).markup("</a>");
        }
        w.markup("<span>");
        w.text(filledIn(filledIn(t.pageOf, 'p', std::to_string(result.page)), 'n',
                        std::to_string(result.pages)));
        w.markup("</span>");
        if (result.page < result.pages) {
            other.page = result.page + 1;
            w.markup("<a rel=\"next\" href=\"").text(libraryAddress(other)).markup("\">");
            w.text(t.nextPage).markup("</a>");
        }
        w.markup("</nav>");
    }
    w.markup("</div>");
    pageEnd(w, frame);
    return w.take();
}

// Here the notice comes before the heading, unlike the other pages.
std::string scorePage(const PageFrame& frame, const ScoreView& score,
                      const std::optional<Notice>& shown) {
    const WebTexts& t = webTexts(frame.language);
    HtmlWriter w;
    pageStart(w, frame, score.name);
    notice(w, shown);
    w.markup("<h1>").text(score.name).markup("</h1>");
    // A score without a publication time is pending, and the page says so.
    if (!score.publishedMs) {
        w.markup("<p class=\"notice\">").text(t.pendingScore).markup("</p>");
    }
    scoreFacts(w, frame, score);
    player(w, frame, score);
    // The download link points at the score's .vkb address beside its page.
    w.markup("<p><a href=\"").text(scoreAddress(score.checksum) + ".vkb");
    w.markup("\" download type=\"application/x-vkb\">").text(t.download).markup("</a> ");
    w.markup("<small>").text(t.downloadHint).markup("</small></p>");
    // Review buttons are written only for a signed-in moderator.
    if (frame.moderator) {
        reviewButtons(w, frame, score);
    }
    w.markup("<h2>").text(t.scoreText).markup("</h2><pre class=\"score\">").text(score.text);
    w.markup("</pre>");
    pageEnd(w, frame);
    return w.take();
}

// fields refill the form, so values entered before a refused upload are shown again.
std::string uploadPage(const PageFrame& frame, const UploadFields& fields,
                       const std::optional<Notice>& shown) {
    const WebTexts& t = webTexts(frame.language);
    HtmlWriter w;
    pageStart(w, frame, t.uploadTitle);
    w.markup("<h1>").text(t.uploadTitle).markup("</h1>");
    notice(w, shown);
    w.markup("<p>").text(t.uploadIntro).markup("</p>");
    w.markup("<form id=\"upload\" class=\"stacked\" method=\"post\" action=\"/upload\" "
             "enctype=\"multipart/form-data\">");
    csrfField(w, frame);
    // maxlength counts characters; the server counts the GBK bytes.
    w.markup("<label>").text(t.uploadName);
    w.markup("<input name=\"name\" maxlength=\"20\" required value=\"").text(fields.name);
    w.markup("\"></label><label>").text(t.uploadAuthor);
    w.markup("<input name=\"author\" maxlength=\"18\" required value=\"").text(fields.author);
    w.markup("\"></label><fieldset><legend>").text(t.uploadCategory).markup("</legend>");
    // An empty category preselects the first one.
    categoryRadios(w, frame.language, fields.category);
    w.markup("</fieldset><label>").text(t.uploadText);
    w.markup("<textarea name=\"text\" rows=\"12\">")
        .text(fields.text)
        .markup("</textarea></label>");
    w.markup("<label>").text(t.uploadFile);
    // The file input accepts .vkb files next to the text area.
    w.markup("<input type=\"file\" name=\"file\" accept=\".vkb\"></label>");
    w.markup("<div><button type=\"submit\" class=\"primary\">").text(t.uploadButton);
    w.markup("</button></div></form>");
    pageEnd(w, frame);
    return w.take();
}

// Only the name is refilled; the password field is always written empty.
std::string signInPage(const PageFrame& frame, const std::string& name,
                       const std::optional<Notice>& shown) {
    const WebTexts& t = webTexts(frame.language);
    HtmlWriter w;
    pageStart(w, frame, t.signInTitle);
    w.markup("<h1>").text(t.signInTitle).markup("</h1>");
    notice(w, shown);
    w.markup("<form id=\"signin\" class=\"stacked\" method=\"post\" action=\"/signin\" "
             "enctype=\"multipart/form-data\">");
    csrfField(w, frame);
    w.markup("<label>").text(t.userName);
    w.markup("<input name=\"name\" autocomplete=\"username\" required value=\"").text(name);
    w.markup("\"></label><label>").text(t.password);
    w.markup("<input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
             "required></label><div><button type=\"submit\" class=\"primary\">");
    w.text(t.signInButton).markup("</button></div></form>");
    pageEnd(w, frame);
    return w.take();
}

// The intro gives either the no-pending text or the pending count, then the remove hint in the
// same paragraph.
std::string reviewPage(const PageFrame& frame, const std::vector<ScoreView>& pending,
                       const std::vector<ReviewLogLine>& log, const std::optional<Notice>& shown) {
    const WebTexts& t = webTexts(frame.language);
    HtmlWriter w;
    pageStart(w, frame, t.reviewTitle);
    w.markup("<h1>").text(t.reviewTitle).markup("</h1>");
    notice(w, shown);
    w.markup("<p>").text(pending.empty()
                             ? std::string(t.reviewNothing)
                             : filledIn(t.reviewPending, 'n', std::to_string(pending.size())));
    w.markup(" ").text(t.removeHint).markup("</p>");
    // Each pending score gets a linked heading, its facts, approve and reject buttons and its
    // text.
    for (const ScoreView& score : pending) {
        w.markup("<article class=\"pending\"><h2><a href=\"").text(scoreAddress(score.checksum));
        w.markup("\">").text(score.name).markup("</a></h2>");
        scoreFacts(w, frame, score);
        reviewButtons(w, frame, score);
        w.markup("<pre class=\"score\">").text(score.text).markup("</pre></article>");
    }
    // The log heading is always written; the table only when there are log lines.
    w.markup("<h2>").text(t.reviewLog).markup("</h2>");
    if (!log.empty()) {
        w.markup("<table class=\"scores\" id=\"review-log\"><tbody>");
        for (const ReviewLogLine& line : log) {
            w.markup("<tr><td>");
            timeElement(w, line.ms);
            w.markup("</td><td>").text(line.moderator).markup("</td><td>");
            // Any action other than Approve or Reject is shown as removed.
            w.text(line.action == ReviewAction::Approve  ? t.logApproved
                   : line.action == ReviewAction::Reject ? t.logRejected
                                                         : t.logRemoved);
            w.markup("</td><td>").text(line.name).markup("</td><td>").text(line.author);
            w.markup("</td><td><small>").text(line.checksum).markup("</small></td></tr>");
        }
        w.markup("</tbody></table>");
    }
    pageEnd(w, frame);
    return w.take();
}

// The title serves both the document title and the page heading.
std::string messagePage(const PageFrame& frame, std::string_view title, std::string_view text) {
    HtmlWriter w;
    pageStart(w, frame, title);
    w.markup("<h1>").text(title).markup("</h1><p>").text(text).markup("</p>");
    pageEnd(w, frame);
    return w.take();
}

} // namespace tastoria::server::web
