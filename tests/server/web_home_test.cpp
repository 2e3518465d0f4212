/*
 * Exercises WebHome's routes in-process. The fixture creates a store, installs the home's routes
 * into an EndpointRoutes table and adds one moderator with a real password hash. Requests go
 * through ask, which plays a browser by sending its cookies back and keeping each Set-Cookie, so
 * sessions and CSRF tokens carry from call to call as they would over HTTP. The client's address,
 * the HTTPS flag and the clock are fixture fields that the injected lambdas read on every request,
 * so a test can move the caller or advance time mid-test. Tests cover form tokens, session cookies
 * and expiry, sign-in lockouts, concurrent review, access to pending scores, upload checks and
 * response headers.
 */
#include "library/score_text_building.h"
#include "server/endpoints/online_counter_server.h"
#include "server/stores/store_location.h"
#include "server/web/password_hash.h"
#include "server/web/web_home.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <thread>

namespace tastoria::server::web {
namespace {

constexpr const char* kModerator = "管理员";
// The moderator's password; the constructor stores only its hash.
constexpr const char* kPassword = "a long enough secret";

// Yields an empty string for a reply without a body, so a find on it returns npos instead of
// dereferencing an empty optional.
std::string bodyOf(const HttpReply& reply) {
    return reply.body ? *reply.body : std::string();
}

// Returns the first header whose name matches exactly, case included, or an empty string when none
// does.
std::string headerOf(const HttpReply& reply, std::string_view name) {
    for (const auto& [key, value] : reply.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// The pages on a data folder of their own, asked in-process as the HTTP layer asks them, from an
// address and at a time the test sets.
class WebHomeTest : public ::testing::Test {
protected:
    // The members are built in declaration order (temp folder, store, assets, address, HTTPS flag,
    // clock, routes, home), so everything the home's references and lambdas use exists before
    // m_home is constructed.
    WebHomeTest()
        : m_opened(StoreLocation(m_temp.file("data")).create()),
          m_assets(m_temp.file("no-assets"), ""), m_home(
                                                      *m_opened.store, *m_opened.accounts, m_assets,
                                                      [this](const HttpRequest&) {
                                                          // Read on each request, so assigning m_address or
                                                          // m_https changes the origin of the next call.
                                                          return ClientOrigin{m_address, m_https};
                                                      },
                                                      [this] { return m_now.load(); }) {
        // Routes must be installed before any dispatch; the moderator is added at the current
        // clock value.
        m_home.install(m_routes);
        std::optional<std::string> hash = PasswordHash::make(kPassword);
        EXPECT_TRUE(hash);
        EXPECT_EQ(m_opened.accounts->addAccount(kModerator, *hash, m_now), AccountChange::Done);
    }

    // A browser: the cookies it was given, sent back with every request.
    struct Browser {
        // Cookie name to value, as the server last set them.
        std::map<std::string, std::string> cookies;
    };

    // Sends the browser's cookies, dispatches, then applies every Set-Cookie in the reply to the
    // browser.
    HttpReply ask(Browser& browser, HttpRequest request) {
        std::string cookie;
        for (const auto& [name, value] : browser.cookies) {
            // Joins the cookies as "a=1; b=2", in the map's name order.
            cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        }
        if (!cookie.empty()) {
            request.headers.emplace_back("Cookie", cookie);
        }
        HttpReply reply = m_routes.dispatch(request);
        for (const auto& [name, value] : reply.headers) {
            if (name == "Set-Cookie") {
                // Keeps only the name=value part before the first ';' and splits it at the first
                // '='; for example "s=abc; HttpOnly" stores s as abc.
                const std::string pair = value.substr(0, value.find(';'));
                const std::size_t equals = pair.find('=');
                browser.cookies[pair.substr(0, equals)] = pair.substr(equals + 1);
                // A cookie set with Max-Age=0 is erased again, just as a browser deletes it.
                if (value.find("Max-Age=0") != std::string::npos) {
                    browser.cookies.erase(pair.substr(0, equals));
                }
            }
        }
        return reply;
    }

    HttpReply get(Browser& browser, const std::string& path, const std::string& query = "") {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.query = query;
        return ask(browser, std::move(request));
    }

    // Every post is multipart, and each field becomes a part with an empty file name.
    HttpReply post(Browser& browser, const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& fields) {
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.multipart = true;
        for (const auto& [name, value] : fields) {
            request.formParts.push_back(FormPart{name, "", value});
        }
        return ask(browser, std::move(request));
    }

    // The token of the forms on a page the browser opens.
    std::string tokenFrom(Browser& browser, const std::string& path) {
        // The page is fetched with this browser's cookies, so the token is the one for its visitor
        // or session; an empty string means the page has no csrf field.
        std::smatch found;
        const std::string html = bodyOf(get(browser, path));
        return std::regex_search(html, found, std::regex("name=\"csrf\" value=\"([^\"]*)\""))
                   ? found[1].str()
                   : std::string();
    }

    // The token comes from a GET of /signin first, and any cookie that GET sets is sent with the
    // POST.
    HttpReply signIn(Browser& browser, const std::string& name, const std::string& password) {
        return post(
            browser, "/signin",
            {{"csrf", tokenFrom(browser, "/signin")}, {"name", name}, {"password", password}});
    }

    // Builds a score from text and adds it to the store as Pending directly, bypassing the upload
    // form; returns its checksum.
    std::string pendingUpload(const std::string& text) {
        BuiltScoreFile built = buildScoreFromText(text, gbk("作者"), gbk("普通单音"), {});
        EXPECT_EQ(m_opened.store->add({gbk("待审"), gbk("作者"), gbk("普通单音"), built.checksum},
                                      built.bytes, ScoreState::Pending),
                  AddResult::Added);
        return built.checksum;
    }

    tastoria::test::TempDir m_temp;
    OpenedStore m_opened;
    WebAssets m_assets;
    // The caller's address until a test changes it.
    std::string m_address = "198.51.100.7";
    bool m_https = false;
    // The time the clock lambda returns, in milliseconds; tests advance it with += to cross
    // session and lockout limits.
    std::atomic<std::int64_t> m_now{1'700'000'000'000};
    EndpointRoutes m_routes;
    WebHome m_home;
};

TEST_F(WebHomeTest, EveryFormIsRefusedWithoutItsToken) {
    Browser visitor;
    // Tokens are at least 32 characters long.
    const std::string token = tokenFrom(visitor, "/upload");
    ASSERT_GE(token.size(), 32u);
    Browser other;
    const std::string othersToken = tokenFrom(other, "/upload");
    const std::vector<std::pair<std::string, std::string>> upload = {
        {"name", "曲"}, {"author", "我"}, {"category", "普通单音"}, {"text", "qwe"}};
    // For each form, an empty token, a made-up one or another browser's valid token is refused
    // with 403, sign-in and sign-out included.
    for (const char* path : {"/upload", "/signin", "/signout", "/review"}) {
        for (const std::string& sent : {std::string(), std::string("forged"), othersToken}) {
            auto fields = upload;
            fields.emplace_back("csrf", sent);
            EXPECT_EQ(post(visitor, path, fields).status, 403) << path << " with " << sent;
        }
    }
    auto fields = upload;
    fields.emplace_back("csrf", token);
    // The visitor's own token passes, and exactly one upload is pending afterwards.
    EXPECT_EQ(post(visitor, "/upload", fields).status, 200);
    ASSERT_EQ(m_opened.store->scores(ScoreState::Pending).value.size(), 1u) << "only that one";

    // A signed-in moderator's forms carry the session's token, not the visitor's.
    ASSERT_EQ(signIn(visitor, kModerator, kPassword).status, 303);
    const std::string checksum =
        m_opened.store->scores(ScoreState::Pending).value[0].fileName.checksum;
    EXPECT_EQ(
        post(visitor, "/review", {{"csrf", token}, {"action", "approve"}, {"checksum", checksum}})
            .status,
        403);
    const std::string sessionToken = tokenFrom(visitor, "/review");
    EXPECT_NE(sessionToken, token);
    EXPECT_EQ(post(visitor, "/review",
                   {{"csrf", sessionToken}, {"action", "approve"}, {"checksum", checksum}})
                  .status,
              200);
}

TEST_F(WebHomeTest, SignInGivesANewSessionThatEndsAtSignOutOrAfterTwelveHours) {
    Browser browser;
    // A cookie the server never issued must not be adopted as a session.
    browser.cookies[WebHome::kSessionCookie] = "planted-by-someone-else";
    EXPECT_EQ(get(browser, "/review").status, 303) << "a planted id is no session";
    HttpReply signedIn = signIn(browser, kModerator, kPassword);
    ASSERT_EQ(signedIn.status, 303);
    EXPECT_EQ(headerOf(signedIn, "Location"), "/review");
    const std::string cookie = headerOf(signedIn, "Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    // m_https is still false, so the cookie must not be marked Secure.
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP";
    const std::string session = browser.cookies[WebHome::kSessionCookie];
    EXPECT_NE(session, "planted-by-someone-else");
    EXPECT_EQ(get(browser, "/review").status, 200);

    // Signed out, the same id opens nothing any more, wherever it is sent from.
    Browser copy = browser;
    ASSERT_EQ(post(browser, "/signout", {{"csrf", tokenFrom(browser, "/review")}}).status, 303);
    EXPECT_EQ(get(copy, "/review").status, 303);

    // Over HTTPS through the proxy the cookie is Secure; the session ends after twelve hours.
    m_https = true;
    Browser secure;
    HttpReply second = signIn(secure, kModerator, kPassword);
    EXPECT_NE(headerOf(second, "Set-Cookie").find("; Secure"), std::string::npos);
    // The session still works at kSessionMs - 1 after sign-in and is refused at exactly
    // kSessionMs.
    m_now += WebHome::kSessionMs - 1;
    EXPECT_EQ(get(secure, "/review").status, 200);
    m_now += 1;
    EXPECT_EQ(get(secure, "/review").status, 303);
}

TEST_F(WebHomeTest, WrongPasswordsLockOneAccountFromOneAddressForAWhile) {
    Browser guesser;
    // Ten wrong passwords from one address each get 403; the eleventh attempt gets 429 even with
    // the right password.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(signIn(guesser, kModerator, "wrong").status, 403) << i;
    }
    HttpReply refused = signIn(guesser, kModerator, kPassword);
    EXPECT_EQ(refused.status, 429) << "right or wrong, refused";
    EXPECT_NE(bodyOf(refused).find("请 10 分钟后再试"), std::string::npos);
    // Retry-After is in seconds: 600 is the ten minutes the page names.
    EXPECT_EQ(headerOf(refused, "Retry-After"), "600");

    m_address = "203.0.113.5"; // the moderator at home is not locked out by the guesser
    Browser moderator;
    EXPECT_EQ(signIn(moderator, kModerator, kPassword).status, 303);

    m_address = "198.51.100.7";
    // After 9 of the 10 minutes, the page says 1 minute is left; after one more minute, sign-in
    // succeeds.
    m_now += 9 * 60 * 1000;
    EXPECT_NE(bodyOf(signIn(guesser, kModerator, kPassword)).find("请 1 分钟后再试"),
              std::string::npos);
    m_now += 60 * 1000;
    EXPECT_EQ(signIn(guesser, kModerator, kPassword).status, 303) << "the window has passed";
}

TEST_F(WebHomeTest, AttemptsCountPerAccountAndPerAddressAndARightOneForgetsItsAccounts) {
    AccountStore& accounts = *m_opened.accounts;
    const SignInLimits limits = WebHome::kSignInLimits;
    auto admitted = [&](const std::string& address, const std::string& name) {
        return accounts.admitSignIn(address, name, m_now, limits).value.admitted;
    };
    // i % 5 spreads 49 attempts so that name0 to name3 get 10 each and name4 gets 9.
    for (int i = 0; i < 49; ++i) {
        ASSERT_TRUE(admitted("a", "name" + std::to_string(i % 5))) << i; // 9 or 10 each
    }
    // name0 already has ten admitted attempts from address a, so the next one is refused.
    EXPECT_FALSE(admitted("a", "name0")) << "the account's tenth";
    // The refused attempt is not counted for the address: 49 admitted plus this one make 50, the
    // address's limit.
    StoreAnswer<SignInAdmission> last = accounts.admitSignIn("a", "other", m_now, limits);
    ASSERT_TRUE(last.value.admitted) << "the address's fiftieth";
    EXPECT_FALSE(admitted("a", "yet another")) << "beyond fifty for the address";
    EXPECT_TRUE(admitted("b", "name0")) << "another address";

    // Clears the admitted "other" attempt from address a, which brings a back to 49, so one more
    // name is admitted and the following one is refused again.
    accounts.signInSucceeded(last.value.attemptId); // forgets "other" from "a" only
    EXPECT_TRUE(admitted("a", "yet another"));
    EXPECT_FALSE(admitted("a", "again"));
}

TEST_F(WebHomeTest, TwoModeratorsApprovingOneUploadAtOnceApproveItOnce) {
    const std::string checksum = pendingUpload("qwe");
    std::atomic<int> approved{0};
    std::vector<std::thread> moderators;
    // Eight threads approve the same upload at once; the store must report success to one of them
    // only.
    for (int i = 0; i < 8; ++i) {
        moderators.emplace_back([&, i] {
            if (m_opened.store->review(checksum, ReviewAction::Approve, "m" + std::to_string(i))
                    .value) {
                ++approved;
            }
        });
    }
    for (std::thread& moderator : moderators) {
        moderator.join();
    }
    EXPECT_EQ(approved, 1);
    // The log holds a single entry, so no duplicate approval was recorded.
    StoreAnswer<std::vector<ReviewRecord>> log = m_opened.store->reviewLog(10);
    ASSERT_EQ(log.value.size(), 1u);
    EXPECT_EQ(log.value[0].fileName.checksum, checksum);

    // The one who came second is told so.
    Browser late;
    ASSERT_EQ(signIn(late, kModerator, kPassword).status, 303);
    HttpReply again =
        post(late, "/review",
             {{"csrf", tokenFrom(late, "/review")}, {"action", "approve"}, {"checksum", checksum}});
    // A web approval of an already handled upload gets 409 and a message saying another moderator
    // handled it.
    EXPECT_EQ(again.status, 409);
    EXPECT_NE(bodyOf(again).find("已由其他管理员处理"), std::string::npos);
}

TEST_F(WebHomeTest, APendingScoreIsForModeratorsOnly) {
    const std::string checksum = pendingUpload("(qe) w");
    Browser visitor;
    // For a visitor, the page, the .vkb file and the .json events of a pending score all answer
    // 404, the same as a missing score.
    for (const std::string suffix : {"", ".vkb", ".json"}) {
        EXPECT_EQ(get(visitor, "/score/" + checksum + suffix).status, 404) << suffix;
    }
    Browser moderator;
    ASSERT_EQ(signIn(moderator, kModerator, kPassword).status, 303);
    HttpReply page = get(moderator, "/score/" + checksum);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(bodyOf(page).find("value=\"approve\""), std::string::npos);
    HttpReply events = get(moderator, "/score/" + checksum + ".json");
    EXPECT_EQ(events.status, 200);
    EXPECT_NE(bodyOf(events).find("\"events\":[["), std::string::npos);
    // The moderator's event data must not be cached.
    EXPECT_EQ(headerOf(events, "Cache-Control"), "private, no-store");
}

TEST_F(WebHomeTest, UploadsGetTheChecksAndTheWordsOfTheProgramsUploadPage) {
    const BuiltScoreFile published = buildScoreFromText("zxc", gbk("某人"), gbk("普通单音"), {});
    // A published score with text "zxc" makes a later upload of the same content conflict, even
    // under another name.
    ASSERT_EQ(m_opened.store->add({gbk("旧曲"), gbk("某人"), gbk("普通单音"), published.checksum},
                                  published.bytes, ScoreState::Published),
              AddResult::Added);
    const BuiltScoreFile file = buildScoreFromText("qwe", gbk("文件作者"), gbk("普通和弦"), {});
    struct Case {
        const char* what;
        std::string name, author, category, text;
        std::optional<std::string> file;
        int status;
        const char* says;
    };
    // Ten characters of GBK Chinese are 20 bytes, so eleven characters are 22 bytes, past the
    // 20-byte name limit.
    const std::vector<Case> cases = {
        {"empty", "曲", "我", "普通单音", "", std::nullopt, 400, "曲谱编辑框内容不能为空！"},
        {"no name", "", "我", "普通单音", "qwe", std::nullopt, 400, "曲谱名称和作者昵称不能为空！"},
        {"a slash", "a/b", "我", "普通单音", "qwe", std::nullopt, 400,
         "请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！"},
        {"no GBK", "曲😀", "我", "普通单音", "qwe", std::nullopt, 400, "不能为文件名的非法字符"},
        {"eleven characters", "一二三四五六七八九十一", "我", "普通单音", "qwe", std::nullopt, 400,
         "曲谱名称最长20字节"},
        {"a fifth category", "曲", "我", "别的", "qwe", std::nullopt, 400, "难度分类应为"},
        {"not a score", "曲", "我", "普通单音", "", std::string("not a score"), 400,
         "所传文件不是有效的曲谱文件"},
        {"published", "新名", "某人", "普通单音", "zxc", std::nullopt, 409,
         "服务器曲谱库中已经存在相同内容的曲谱！"},
        {"a score file", "文件曲", "我", "复杂和弦", "", file.bytes, 200,
         "曲谱上传成功，请等待管理员审核转正！"},
        {"the same again", "文件曲", "我", "普通单音", "", file.bytes, 409,
         "已经有用户向服务器提交了相同内容的曲谱，请等待审核！"},
    };
    Browser uploader;
    const std::string token = tokenFrom(uploader, "/upload");
    for (const Case& test : cases) {
        HttpRequest request;
        request.method = "POST";
        request.path = "/upload";
        request.multipart = true;
        // All cases reuse one token, so a visitor's token stays valid across posts.
        request.formParts = {{"csrf", "", token},
                             {"name", "", test.name},
                             {"author", "", test.author},
                             {"category", "", test.category},
                             {"text", "", test.text}};
        if (test.file) {
            request.formParts.push_back({"file", "x.vkb", *test.file});
        }
        HttpReply reply = ask(uploader, std::move(request));
        EXPECT_EQ(reply.status, test.status) << test.what;
        EXPECT_NE(bodyOf(reply).find(test.says), std::string::npos) << test.what;
    }
    // The file is stored as it came, under the form's name, nickname and category.
    std::vector<StoredScore> pending = m_opened.store->scores(ScoreState::Pending).value;
    ASSERT_EQ(pending.size(), 1u);
    // The stored file name takes the form's name, nickname and category (复杂和弦), not the author and
    // category the file was built with.
    EXPECT_EQ(pending[0].fileName,
              (ServerFileName{gbk("文件曲"), gbk("我"), gbk("复杂和弦"), file.checksum}));
    // The stored bytes equal the uploaded file's bytes.
    EXPECT_EQ(m_opened.store->score(file.checksum).value->bytes, file.bytes);
}

TEST_F(WebHomeTest, TheCountersStartPageKeepsItsAddress) {
    OnlineCounterServer counter(*m_opened.counter);
    EndpointRoutes routes;
    counter.install(routes);
    // Both sets of routes share one table: / with the query vkb must reach the counter's page, and
    // / without a query must reach the library page.
    m_home.install(routes);
    HttpRequest start;
    start.method = "GET";
    start.path = "/";
    start.query = "vkb";
    EXPECT_NE(bodyOf(routes.dispatch(start)).find("Qpid=\""), std::string::npos);
    start.query = "";
    HttpReply library = routes.dispatch(start);
    EXPECT_EQ(library.status, 200);
    EXPECT_EQ(library.contentType, "text/html; charset=utf-8");
    EXPECT_NE(headerOf(library, "Content-Security-Policy").find("script-src 'self'"),
              std::string::npos);
    EXPECT_EQ(headerOf(library, "X-Content-Type-Options"), "nosniff");
}

} // namespace
} // namespace tastoria::server::web
