#pragma once

#include "server/endpoints/endpoint_routes.h"
#include "server/stores/account_store.h"
#include "server/stores/score_store.h"
#include "server/web/library_index.h"
#include "server/web/web_assets.h"
#include "server/web/web_pages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The web home of the score server, for browsers:
//   GET  /                       the library: q (name or author), category, sort (newest, name,
//                                author), page (50 a page)
//   GET  /score/CHECKSUM         a score's page with "试听"
//   GET  /score/CHECKSUM.vkb     its file, named by its name in UTF-8
//   GET  /score/CHECKSUM.json    its note events, as auto-play sends them
//   GET  /upload, POST /upload   the upload form
//   GET  /signin, POST /signin   the moderators' sign-in; POST /signout ends the session
//   GET  /review, POST /review   pending uploads with approve and reject; remove, with its log
//   GET  /static/...             the style sheet, the script, the synth and the SoundFont
// A pending score's page, file and events are for signed-in moderators only; to anyone else it
// does not exist. Every page carries a strict Content-Security-Policy (no inline script), every
// state-changing form is a POST with a token against forgery, and a session lives in an HttpOnly,
// SameSite=Strict cookie (Secure when the request came over HTTPS through a trusted proxy).
// Handlers run on the HTTP layer's workers, several at the same time.
namespace tastoria::server::web {

// What the HTTP layer knows of a request's way here.
struct ClientOrigin {
    std::string address; // the client's address (from a trusted proxy's X-Forwarded-For)
    bool https = false;  // the client reached a trusted proxy over HTTPS
};

class WebHome {
public:
    // Sign-in attempts: at most 10 failed ones for one account, or 50 for any accounts, from one
    // address within 10 minutes.
    static constexpr SignInLimits kSignInLimits{10 * 60 * 1000, 10, 50};
    // A session ends 12 hours after its sign-in, or at its sign-out.
    static constexpr std::int64_t kSessionMs = 12 * 60 * 60 * 1000;
    static constexpr const char* kSessionCookie = "tastoria_session";
    static constexpr const char* kFormCookie = "tastoria_form";

    using Clock = std::function<std::int64_t()>;
    using OriginOf = std::function<ClientOrigin(const HttpRequest&)>;

    WebHome(ScoreStore& scores, AccountStore& accounts, const WebAssets& assets, OriginOf originOf,
            Clock clock);

    // Routes the pages to this object, which must outlive the routes.
    void install(EndpointRoutes& routes);

private:
    struct Visit;

    HttpReply library(const HttpRequest& request);
    HttpReply score(const HttpRequest& request, const std::string& rest);
    HttpReply uploadForm(const HttpRequest& request);
    HttpReply upload(const HttpRequest& request);
    HttpReply signInForm(const HttpRequest& request);
    HttpReply signIn(const HttpRequest& request);
    HttpReply signOut(const HttpRequest& request);
    HttpReply reviewPage(const HttpRequest& request);
    HttpReply review(const HttpRequest& request);

    Visit visit(const HttpRequest& request);
    static void giveFormToken(Visit& visit);
    PageFrame frame(const Visit& visit) const;
    // A page with the headers every page has, and the visit's cookies.
    HttpReply page(const Visit& visit, int status, std::string html) const;
    HttpReply message(const Visit& visit, int status, std::string_view text) const;
    HttpReply seeOther(const Visit& visit, const std::string& address) const;
    // Whether a posted form carries the visit's token.
    static bool formAccepted(const Visit& visit, const HttpRequest& request);
    std::optional<std::string> reviewPageHtml(const Visit& visit,
                                              const std::optional<Notice>& notice);

    // The index of the published scores, built anew when the store changed; none while the
    // store cannot be read.
    std::shared_ptr<const LibraryIndex> libraryIndex();
    // The note events of a score file, kept for the scores asked for last.
    std::shared_ptr<const std::string> noteEvents(const std::string& checksum,
                                                  const std::string& fileBytes);

    ScoreStore& m_scores;
    AccountStore& m_accounts;
    const WebAssets& m_assets;
    OriginOf m_originOf;
    Clock m_clock;

    std::mutex m_indexMutex;
    std::int64_t m_indexVersion = -1;
    std::shared_ptr<const LibraryIndex> m_index;

    std::mutex m_eventsMutex;
    std::list<std::pair<std::string, std::shared_ptr<const std::string>>> m_events; // newest first
    std::unordered_map<std::string, decltype(m_events)::iterator> m_eventsByChecksum;
    std::size_t m_eventBytes = 0;
    std::atomic<std::int64_t> m_lastCleanupMs{0}; // when forgetBefore last ran
};

} // namespace tastoria::server::web
