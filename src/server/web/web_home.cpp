/*
 * Serves the web home: the library, each score's page, file and note events, the upload form,
 * sign-in, sign-out and the moderators' review. Every handler starts with visit(), which reads the
 * language, origin, session cookie and the token forms must carry. Handlers that change something
 * check that token, ask the stores, render through the page functions and answer through page(),
 * which adds security and cache headers and the visit's cookies. Threads share two caches, each
 * behind its own mutex: the library index, rebuilt when the score store's version changes, and the
 * note events of recently asked scores.
 */
#include "server/web/web_home.h"

#include "app/note_events_json.h"
#include "app/score_file_playback.h"
#include "library/score_file_format.h"
#include "library/score_text_building.h"
#include "library/score_upload.h"
#include "server/endpoints/upload_form.h"
#include "server/web/html_writer.h"
#include "server/web/password_hash.h"
#include "server/web/request_fields.h"
#include "text/gbk.h"
#include "text/line_breaks.h"

#include <algorithm>
#include <array>

namespace tastoria::server::web {

namespace {

constexpr const char* kPageType = "text/html; charset=utf-8";
// The note events kept for the scores asked for last: at most this many, in at most this many
// bytes (a 1 MB score's events are about 20 MB).
constexpr std::size_t kKeptEvents = 32;
constexpr std::size_t kKeptEventBytes = std::size_t{64} << 20;
// How many of the latest review log records the review page lists.
constexpr std::size_t kLogLines = 100;
// Old sign-in records are forgotten at most about once a minute, on the first visit after the
// interval.
constexpr std::int64_t kCleanupEveryMs = 60 * 1000;

// No inline script or style anywhere; the synth compiles WebAssembly. Nothing is loaded from
// another site, and no other site may frame a page.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
    "img-src 'self'; connect-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";

// These are UTF-8, as the form sends them, because the category is checked before it is turned
// into GBK.
constexpr std::array<std::string_view, 4> kCategories = {"普通单音", "普通和弦", "复杂和弦",
                                                         "高难欣赏"};

// Added to every reply this file makes: pages through page(), static files, score files and note
// events.
void addSecurityHeaders(HttpReply& reply) {
    reply.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("X-Frame-Options", "DENY");
    reply.headers.emplace_back("Referrer-Policy", "same-origin");
}

bool isChecksum(std::string_view text) {
    // Either letter case passes. The caller then upper-cases it, since the checksums in server
    // file names are uppercase.
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
           });
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        // Only a to f are changed, which is all a checked checksum can hold besides digits.
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// A score's key-name text for a page: UTF-8 with "\n" line breaks.
std::string shownText(const std::string& gbkText) {
    std::string text = gbkToUtf8(gbkText);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone CR and a CR LF pair both become one LF: "a\r\nb\rc" gives "a\nb\nc".
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

ScoreView viewOf(const ServerFileName& name, std::int64_t uploadedMs,
                 std::optional<std::int64_t> publishedMs, const std::string& fileBytes) {
    ScoreView view{
        name.checksum, gbkToUtf8(name.name), gbkToUtf8(name.author), gbkToUtf8(name.category), {},
        uploadedMs,    publishedMs};
    // The text as its author wrote it: what plays is its note-code form, which keeps only the
    // keys and words that sound.
    ScoreFileReading reading = readScoreFile(fileBytes);
    // An unreadable file still gets a page, with an empty text.
    if (reading.contents) {
        view.text = shownText(reading.contents->text());
    }
    return view;
}

std::optional<LibrarySort> sortOf(std::string_view text) {
    // An unknown sort gives nothing, which the library page reads as newest.
    if (text.empty() || text == "newest") {
        return LibrarySort::Newest;
    }
    if (text == "name") {
        return LibrarySort::Name;
    }
    if (text == "author") {
        return LibrarySort::Author;
    }
    return std::nullopt;
}

std::size_t pageOf(std::string_view text) {
    std::size_t page = 0;
    for (char c : text) {
        // Any non-digit gives page 1. Once the value passes a million, a further digit also gives
        // 1: "2000000" gives 2000000, but "20000000" gives 1. "" and "0" give 1 too. A page beyond
        // the last is clamped by the index.
        if (c < '0' || c > '9' || page > 1'000'000) {
            return 1;
        }
        page = page * 10 + static_cast<std::size_t>(c - '0');
    }
    return std::max<std::size_t>(page, 1);
}

// The .vkb file's name for the browser: the score's name in UTF-8 (RFC 6266's filename*), and a
// plain ASCII name for a browser that reads only that.
std::string attachmentHeader(const std::string& utf8Name) {
    std::string ascii;
    for (char c : utf8Name) {
        const auto byte = static_cast<unsigned char>(c);
        // Keeps printable ASCII without quotes or backslashes, so the quoted name cannot be
        // broken. A name Ode "Joy" gives "Ode Joy.vkb", and a name of only non-ASCII characters
        // gives "score.vkb".
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            ascii += c;
        }
    }
    if (ascii.empty()) {
        ascii = "score";
    }
    return "attachment; filename=\"" + ascii + ".vkb\"; filename*=UTF-8''" +
           percentEncoded(utf8Name + ".vkb");
}

} // namespace

// The state of one request, built by visit(). giveFormToken and the sign-in and sign-out handlers
// change it, and frame() and page() read it to render and to set cookies.
struct WebHome::Visit {
    Language language = Language::Chinese;
    ClientOrigin origin;
    std::optional<Session> session;
    std::string sessionHash;
    std::string formToken;            // the token forms carry
    std::vector<std::string> cookies; // Set-Cookie values of the reply
};

WebHome::WebHome(ScoreStore& scores, AccountStore& accounts, const WebAssets& assets,
                 OriginOf originOf, Clock clock)
    : m_scores(scores), m_accounts(accounts), m_assets(assets), m_originOf(std::move(originOf)),
      m_clock(std::move(clock)) {}

// Static files are given the security headers here, since the assets' own replies do not carry
// them.
void WebHome::install(EndpointRoutes& routes) {
    routes.add("GET", "/", [this](const HttpRequest& request) { return library(request); });
    routes.addFolder("GET", "/score/", [this](const HttpRequest& request, const std::string& rest) {
        return score(request, rest);
    });
    routes.add("GET", "/upload",
               [this](const HttpRequest& request) { return uploadForm(request); });
    routes.add("POST", "/upload", [this](const HttpRequest& request) { return upload(request); });
    routes.add("GET", "/signin",
               [this](const HttpRequest& request) { return signInForm(request); });
    routes.add("POST", "/signin", [this](const HttpRequest& request) { return signIn(request); });
    routes.add("POST", "/signout", [this](const HttpRequest& request) { return signOut(request); });
    routes.add("GET", "/review",
               [this](const HttpRequest& request) { return reviewPage(request); });
    routes.add("POST", "/review", [this](const HttpRequest& request) { return review(request); });
    routes.addFolder("GET", "/static/",
                     [this](const HttpRequest& request, const std::string& rest) {
                         HttpReply reply = m_assets.reply(rest, request.query);
                         addSecurityHeaders(reply);
                         return reply;
                     });
}

WebHome::Visit WebHome::visit(const HttpRequest& request) {
    Visit visit;
    visit.language = preferredLanguage(request.header("Accept-Language"));
    visit.origin = m_originOf(request);
    const std::int64_t now = m_clock();
    // Once the interval has passed, the account store is asked to forget what lies before the
    // start of the sign-in limits' window.
    if (now - m_lastCleanupMs.load() > kCleanupEveryMs) {
        m_lastCleanupMs = now;
        m_accounts.forgetBefore(now, now - kSignInLimits.windowMs);
    }
    const std::string sessionId = cookieValue(request, kSessionCookie);
    if (!sessionId.empty()) {
        // Only the hash of the cookie's id goes to the store; the hash is also kept so the session
        // can be ended later.
        visit.sessionHash = tokenHash(sessionId);
        visit.session = m_accounts.session(visit.sessionHash, now).value;
    }
    // A signed-in visitor's forms carry the session's own token. Otherwise the token is the form
    // cookie's, which is empty when the browser sent none.
    if (visit.session) {
        visit.formToken = visit.session->csrfToken;
        return visit;
    }
    visit.formToken = cookieValue(request, kFormCookie);
    return visit;
}

// Forms of visitors without a session carry the token of a cookie of their own, which another
// site can neither read nor set; it is given with the first page that has such a form.
void WebHome::giveFormToken(Visit& visit) {
    // Any token shorter than 32 characters, an empty one included, is replaced by a fresh
    // 43-character one, set as a cookie on this reply. A signed-in visitor needs none.
    if (!visit.session && visit.formToken.size() < 32) {
        visit.formToken = randomToken();
        visit.cookies.push_back(std::string(kFormCookie) + "=" + visit.formToken);
    }
}

PageFrame WebHome::frame(const Visit& visit) const {
    PageFrame frame;
    frame.language = visit.language;
    frame.csrfToken = visit.formToken;
    frame.assets = &m_assets.addresses();
    if (visit.session) {
        frame.moderator = visit.session->name;
    }
    return frame;
}

HttpReply WebHome::page(const Visit& visit, int status, std::string html) const {
    HttpReply reply = HttpReply::bytes(status, kPageType, std::move(html));
    addSecurityHeaders(reply);
    reply.headers.emplace_back("Content-Language", webTexts(visit.language).htmlLanguage);
    reply.headers.emplace_back("Vary", "Accept-Language, Cookie");
    // A page for a signed-in moderator is kept by no cache. Other pages may be kept but must be
    // checked again each time.
    reply.headers.emplace_back("Cache-Control", visit.session ? "private, no-store" : "no-cache");
    for (const std::string& cookie : visit.cookies) {
        // Every cookie is sent only on same-site requests and is hidden from scripts. It is marked
        // Secure only when the client came over HTTPS.
        reply.headers.emplace_back("Set-Cookie", cookie + "; Path=/; HttpOnly; SameSite=Strict" +
                                                     (visit.origin.https ? "; Secure" : ""));
    }
    return reply;
}

HttpReply WebHome::message(const Visit& visit, int status, std::string_view text) const {
    HttpReply reply = page(visit, status, messagePage(frame(visit), text, text));
    // A 503 asks the browser to try again after five seconds.
    if (status == 503) {
        reply.headers.emplace_back("Retry-After", "5");
    }
    return reply;
}

HttpReply WebHome::seeOther(const Visit& visit, const std::string& address) const {
    // Sent through page() so the visit's cookies go out with the redirect, which sign-in and
    // sign-out rely on. The body is empty and has no content type.
    HttpReply reply = page(visit, 303, {});
    reply.contentType.clear();
    reply.headers.emplace_back("Location", address);
    return reply;
}

bool WebHome::formAccepted(const Visit& visit, const HttpRequest& request) {
    // Only multipart posts are accepted, and sameToken refuses an empty token, so a visitor who
    // never got a form token cannot post.
    return request.multipart && sameToken(formValue(request, "csrf"), visit.formToken);
}

std::shared_ptr<const LibraryIndex> WebHome::libraryIndex() {
    // As with the list reply: the version is asked before the lock, and again under it.
    std::int64_t version = m_scores.version();
    std::lock_guard lock(m_indexMutex);
    // A negative version means the store cannot say which version it holds, and then the cached
    // index is not reused.
    if (m_index && version >= 0 && version == m_indexVersion) {
        return m_index;
    }
    // The version is read again under the lock, because another thread may have rebuilt the index
    // while this one waited.
    version = m_scores.version();
    if (m_index && version >= 0 && version == m_indexVersion) {
        return m_index;
    }
    // The version was read before the list, so a change in between leaves an index whose content
    // is newer than its version; it is rebuilt at the next call and is never older than its
    // version. The rebuild holds the lock, so other callers wait for it rather than build their
    // own.
    StoreAnswer<std::vector<StoredScore>> published = m_scores.scores(ScoreState::Published);
    if (published.unavailable || version < 0) {
        return nullptr;
    }
    m_index = std::make_shared<const LibraryIndex>(published.value);
    m_indexVersion = version;
    return m_index;
}

std::shared_ptr<const std::string> WebHome::noteEvents(const std::string& checksum,
                                                       const std::string& fileBytes) {
    {
        std::lock_guard lock(m_eventsMutex);
        auto kept = m_eventsByChecksum.find(checksum);
        if (kept != m_eventsByChecksum.end()) {
            // A hit moves its entry to the front, which keeps the list in order of last use.
            m_events.splice(m_events.begin(), m_events, kept->second);
            return kept->second->second;
        }
    }
    // The lock is not held while the events are computed, so two threads may compute the same
    // score's events. Only the first to insert keeps its result; the other just returns what it
    // computed.
    ScoreFileReading reading = readScoreFile(fileBytes);
    if (!reading.contents) {
        return nullptr;
    }
    ScoreFilePlayback playback = scoreFilePlayback(*reading.contents);
    std::string error;
    std::optional<ScoreTrace> trace = traceScore(playback.text, playback.settings, error);
    if (!trace) {
        return nullptr;
    }
    auto json = std::make_shared<const std::string>(noteEventsJson(*trace));
    std::lock_guard lock(m_eventsMutex);
    // An events text larger than the byte budget is returned but not kept. Otherwise the least
    // recently used entries are dropped from the back until both the count and the byte budget
    // hold again.
    if (!m_eventsByChecksum.contains(checksum) && json->size() <= kKeptEventBytes) {
        m_events.emplace_front(checksum, json);
        m_eventsByChecksum[checksum] = m_events.begin();
        m_eventBytes += json->size();
        while (m_events.size() > kKeptEvents || m_eventBytes > kKeptEventBytes) {
            m_eventBytes -= m_events.back().second->size();
            m_eventsByChecksum.erase(m_events.back().first);
            m_events.pop_back();
        }
    }
    return json;
}

HttpReply WebHome::library(const HttpRequest& request) {
    Visit visit = this->visit(request);
    LibraryQuery query;
    query.text = queryValue(request.query, "q");
    query.category = queryValue(request.query, "category");
    query.sort = sortOf(queryValue(request.query, "sort")).value_or(LibrarySort::Newest);
    query.page = pageOf(queryValue(request.query, "page"));
    // The index is built or reused from the cache. It is null when the store cannot list, and the
    // visitor then gets a 503.
    std::shared_ptr<const LibraryIndex> index = libraryIndex();
    if (!index) {
        return message(visit, 503, webTexts(visit.language).unavailable);
    }
    LibraryResult result = index->find(query);
    return page(visit, 200, libraryPage(frame(visit), query, result, *index));
}

HttpReply WebHome::score(const HttpRequest& request, const std::string& rest) {
    Visit visit = this->visit(request);
    const WebTexts& t = webTexts(visit.language);
    std::string checksum = rest;
    std::string_view kind;
    // A ".vkb" suffix asks for the file and ".json" for the note events; without a suffix the
    // score's page is shown. A rest that is only the suffix keeps it and then fails the checksum
    // check.
    for (std::string_view suffix : {".vkb", ".json"}) {
        if (checksum.size() > suffix.size() && checksum.ends_with(suffix)) {
            kind = suffix;
            checksum.resize(checksum.size() - suffix.size());
        }
    }
    if (!isChecksum(checksum)) {
        return message(visit, 404, t.notFound);
    }
    // Upper-cased so a lowercase address finds the same score.
    checksum = upperCase(std::move(checksum));
    StoreAnswer<std::optional<ScoreRecord>> found = m_scores.score(checksum);
    if (found.unavailable) {
        return message(visit, 503, t.unavailable);
    }
    // A pending score is for moderators only: to anyone else there is no such score.
    if (!found.value || (found.value->state == ScoreState::Pending && !visit.session)) {
        return message(visit, 404, t.notFound);
    }
    const ScoreRecord& record = *found.value;
    const bool published = record.state == ScoreState::Published;
    if (kind == ".vkb") {
        HttpReply reply = HttpReply::bytes(200, "application/x-vkb", record.bytes);
        addSecurityHeaders(reply);
        reply.headers.emplace_back("Content-Disposition",
                                   attachmentHeader(gbkToUtf8(record.fileName.name)));
        // A published file may be cached but is checked again; a pending one, seen only by
        // moderators, is kept by no cache.
        reply.headers.emplace_back("Cache-Control", published ? "no-cache" : "private, no-store");
        return reply;
    }
    if (kind == ".json") {
        std::shared_ptr<const std::string> events = noteEvents(checksum, record.bytes);
        if (!events) {
            return message(visit, 404, t.notFound);
        }
        HttpReply reply = HttpReply::shared(200, "application/json", std::move(events));
        addSecurityHeaders(reply);
        reply.headers.emplace_back("Cache-Control", published ? "no-cache" : "private, no-store");
        return reply;
    }
    // A pending score's page has no publication time; a published one without such a time shows
    // its upload time.
    ScoreView view = viewOf(record.fileName, record.uploadedMs,
                            published ? record.publishedMs.value_or(record.uploadedMs)
                                      : std::optional<std::int64_t>(),
                            record.bytes);
    return page(visit, 200, scorePage(frame(visit), view, std::nullopt));
}

HttpReply WebHome::uploadForm(const HttpRequest& request) {
    Visit visit = this->visit(request);
    // The form needs a token, so a visitor without one gets it as a cookie with this page.
    giveFormToken(visit);
    return page(visit, 200, uploadPage(frame(visit), {}, std::nullopt));
}

HttpReply WebHome::upload(const HttpRequest& request) {
    Visit visit = this->visit(request);
    const WebTexts& t = webTexts(visit.language);
    // The token is checked before anything else of the form is used.
    if (!formAccepted(visit, request)) {
        return message(visit, 403, t.formExpired);
    }
    UploadFields fields{formValue(request, "name"), formValue(request, "author"),
                        formValue(request, "category"), formValue(request, "text")};
    const FormPart* file = formFile(request, "file");
    // A refusal renders the form again with what was typed and the reason.
    auto refuse = [&](int status, std::string_view text) {
        return page(visit, status, uploadPage(frame(visit), fields, Notice{std::string(text)}));
    };
    // The checks of the program's upload page, in its order and with its words.
    UploadRequest upload{utf8ToGbk(withScoreLineBreaks(fields.text)), utf8ToGbk(fields.name),
                         utf8ToGbk(fields.author), utf8ToGbk(fields.category)};
    // Either a typed text or a file must be given; when both are, the file is used and the text is
    // not.
    if (upload.scoreText.empty() && !file) {
        return refuse(400, t.uploadEmptyText);
    }
    if (upload.name.empty() || upload.author.empty()) {
        return refuse(400, t.uploadEmptyNames);
    }
    // A character GBK cannot hold has become "?", which no file name may hold either.
    if (!ScoreUpload::holdsOnlyFileNameCharacters(upload.name + upload.author)) {
        return refuse(400, t.uploadBadCharacters);
    }
    // The limits are counted in GBK bytes, after conversion.
    if (upload.name.size() > ScoreUpload::kNameLimit ||
        upload.author.size() > ScoreUpload::kAuthorLimit) {
        return refuse(400, t.uploadTooLong);
    }
    if (std::find(kCategories.begin(), kCategories.end(), fields.category) == kCategories.end()) {
        return refuse(400, t.uploadBadCategory);
    }
    std::string bytes;
    std::string checksum;
    if (file) {
        // A file's size is checked before it is read. A typed text is first built and checked to
        // read back, and only then is its size known.
        if (file->content.size() > kScoreFileLimit) {
            return refuse(413, t.uploadTooLarge);
        }
        ScoreFileReading reading = readScoreFile(file->content);
        if (!reading.contents) {
            return refuse(400, t.uploadNotAScore);
        }
        bytes = file->content;
        // The checksum comes from the score's own contents, not from anything the form sends.
        checksum = reading.contents->checksum;
    } else {
        BuiltScoreFile built = buildScoreFromText(upload.scoreText, upload.author, upload.category,
                                                  ScoreBuildSettings{});
        if (!built.readsBack) {
            return refuse(400, t.uploadNotAScore);
        }
        if (built.bytes.size() > kScoreFileLimit) {
            return refuse(413, t.uploadTooLarge);
        }
        bytes = std::move(built.bytes);
        checksum = built.checksum;
    }
    const ServerFileName name{upload.name, upload.author, upload.category, checksum};
    // This also applies the checksum's form and the rest of the upload page's name rules; any
    // problem is shown as bad characters.
    if (serverFileNameProblem(name, NameRules::UploadPage)) {
        return refuse(400, t.uploadBadCharacters);
    }
    StoreAnswer<std::optional<ScoreRecord>> stored = m_scores.score(checksum);
    if (stored.unavailable) {
        return refuse(503, t.uploadFailed);
    }
    // A score already stored is refused with 409, and the text tells whether it is published or
    // still waiting.
    if (stored.value) {
        return refuse(409, stored.value->state == ScoreState::Published ? t.uploadPublishedAlready
                                                                        : t.uploadPendingAlready);
    }
    switch (m_scores.add(name, bytes, ScoreState::Pending)) {
    case AddResult::Added:
        return page(visit, 200,
                    uploadPage(frame(visit), {}, Notice{std::string(t.uploadDone), true}));
    // Duplicate covers a score added by another request between the lookup above and this add.
    case AddResult::Duplicate:
        return refuse(409, t.uploadPendingAlready);
    case AddResult::Failed:
        break;
    }
    return refuse(503, t.uploadFailed);
}

HttpReply WebHome::signInForm(const HttpRequest& request) {
    Visit visit = this->visit(request);
    giveFormToken(visit);
    return page(visit, 200, signInPage(frame(visit), {}, std::nullopt));
}

HttpReply WebHome::signIn(const HttpRequest& request) {
    Visit visit = this->visit(request);
    const WebTexts& t = webTexts(visit.language);
    if (!formAccepted(visit, request)) {
        return message(visit, 403, t.formExpired);
    }
    const std::string name = formValue(request, "name");
    const std::string password = formValue(request, "password");
    auto refuse = [&](int status, std::string text) {
        return page(visit, status, signInPage(frame(visit), name, Notice{std::move(text)}));
    };
    const std::int64_t now = m_clock();
    // Admission for this address and name is asked before any password is checked.
    StoreAnswer<SignInAdmission> admission =
        m_accounts.admitSignIn(visit.origin.address, name, now, kSignInLimits);
    if (admission.unavailable) {
        return refuse(503, std::string(t.unavailable));
    }
    if (!admission.value.admitted) {
        // Minutes round up and are at least one: 61,000 ms left gives (61,000 + 59,999) / 60,000 =
        // 2 minutes, and Retry-After (61,000 + 999) / 1000 = 61 seconds.
        const std::int64_t minutes =
            std::max<std::int64_t>(1, (admission.value.retryAtMs - now + 59'999) / 60'000);
        HttpReply reply = refuse(429, filledIn(t.signInLimited, 'm', std::to_string(minutes)));
        reply.headers.emplace_back("Retry-After",
                                   std::to_string((admission.value.retryAtMs - now + 999) / 1000));
        return reply;
    }
    StoreAnswer<std::optional<std::string>> hash = m_accounts.passwordHash(name);
    if (hash.unavailable) {
        return refuse(503, std::string(t.unavailable));
    }
    // A name without an account costs the time of a wrong password.
    bool right = false;
    if (hash.value) {
        right = PasswordHash::matches(*hash.value, password);
    } else {
        PasswordHash::matchNothing(password);
    }
    if (!right) {
        return refuse(403, std::string(t.signInWrong));
    }
    m_accounts.signInSucceeded(admission.value.attemptId);
    // Always a new session id, whatever the browser sent: a planted id is never signed in.
    if (visit.session) {
        m_accounts.endSession(visit.sessionHash);
    }
    const std::string sessionId = randomToken();
    Session session{name, randomToken(), now + kSessionMs};
    // The store keeps only the hash of the new id. An empty token means there was no randomness,
    // and then no session is started.
    if (sessionId.empty() || session.csrfToken.empty() ||
        !m_accounts.startSession(tokenHash(sessionId), session)) {
        return refuse(503, std::string(t.unavailable));
    }
    visit.session = session;
    // Only the session cookie is set, and the redirect to the review page carries it.
    visit.cookies = {std::string(kSessionCookie) + "=" + sessionId};
    return seeOther(visit, "/review");
}

HttpReply WebHome::signOut(const HttpRequest& request) {
    Visit visit = this->visit(request);
    if (!formAccepted(visit, request)) {
        return message(visit, 403, webTexts(visit.language).formExpired);
    }
    if (visit.session) {
        m_accounts.endSession(visit.sessionHash);
        visit.session.reset();
    }
    // The cookie is cleared even when no session was found, so a stale id leaves the browser.
    visit.cookies.push_back(std::string(kSessionCookie) + "=; Max-Age=0");
    return seeOther(visit, "/");
}

std::optional<std::string> WebHome::reviewPageHtml(const Visit& visit,
                                                   const std::optional<Notice>& notice) {
    StoreAnswer<std::vector<StoredScore>> pending = m_scores.scores(ScoreState::Pending);
    StoreAnswer<std::vector<ReviewRecord>> log = m_scores.reviewLog(kLogLines);
    if (pending.unavailable || log.unavailable) {
        return std::nullopt;
    }
    std::vector<ScoreView> views;
    // Each pending score's full record is read for its file; a score whose record comes back empty
    // is left out.
    for (const StoredScore& score : pending.value) {
        StoreAnswer<std::optional<ScoreRecord>> record = m_scores.score(score.fileName.checksum);
        if (record.value) {
            views.push_back(viewOf(record.value->fileName, record.value->uploadedMs, std::nullopt,
                                   record.value->bytes));
        }
    }
    std::vector<ReviewLogLine> lines;
    for (const ReviewRecord& record : log.value) {
        lines.push_back({record.ms, record.moderator, record.action, record.fileName.checksum,
                         gbkToUtf8(record.fileName.name), gbkToUtf8(record.fileName.author)});
    }
    return web::reviewPage(frame(visit), views, lines, notice);
}

HttpReply WebHome::reviewPage(const HttpRequest& request) {
    Visit visit = this->visit(request);
    const WebTexts& t = webTexts(visit.language);
    // A visitor without a session is sent to sign in rather than shown a refusal.
    if (!visit.session) {
        return seeOther(visit, "/signin");
    }
    std::optional<std::string> html = reviewPageHtml(visit, std::nullopt);
    return html ? page(visit, 200, std::move(*html)) : message(visit, 503, t.unavailable);
}

HttpReply WebHome::review(const HttpRequest& request) {
    Visit visit = this->visit(request);
    const WebTexts& t = webTexts(visit.language);
    // The session is checked before the form token, so a signed-out post gets the sign-in message.
    if (!visit.session) {
        return message(visit, 403, t.signInFirst);
    }
    if (!formAccepted(visit, request)) {
        return message(visit, 403, t.formExpired);
    }
    const std::string action = formValue(request, "action");
    const std::string checksum = upperCase(formValue(request, "checksum"));
    std::optional<ReviewAction> chosen = action == "approve"  ? ReviewAction::Approve
                                         : action == "reject" ? ReviewAction::Reject
                                         : action == "remove" ? ReviewAction::Remove
                                                              : std::optional<ReviewAction>();
    // An unknown action or a malformed checksum gets 400 with the not-found text.
    if (!chosen || !isChecksum(checksum)) {
        return message(visit, 400, t.notFound);
    }
    StoreAnswer<std::optional<StoredScore>> done =
        m_scores.review(checksum, *chosen, visit.session->name);
    if (done.unavailable) {
        return message(visit, 503, t.unavailable);
    }
    // An empty answer from the store is shown as already handled, with 409. A completed action
    // names the score in the notice, with 200.
    Notice notice{std::string(t.handledAlready), false};
    int status = 409;
    if (done.value) {
        std::string_view what = *chosen == ReviewAction::Approve  ? t.doneApproved
                                : *chosen == ReviewAction::Reject ? t.doneRejected
                                                                  : t.doneRemoved;
        notice = Notice{std::string(what) + gbkToUtf8(done.value->fileName.name), true};
        status = 200;
    }
    std::optional<std::string> html = reviewPageHtml(visit, notice);
    return html ? page(visit, status, std::move(*html)) : message(visit, 503, t.unavailable);
}

} // namespace tastoria::server::web
