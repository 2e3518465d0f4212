// The online counter's endpoints on their SQLite store, on a clock of the test's, and the
// program's counter against the real server.
#include "net/http_client.h"
#include "net/online_counter.h"
#include "server/endpoints/online_counter_server.h"
#include "server/server_process.h"
#include "server/stores/sqlite/sqlite_counter_store.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <regex>

namespace tastoria::server::test {
namespace {

// The fixture's clock counts milliseconds, so these are the units for moving m_now.
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;

class OnlineCounterServerTest : public ::testing::Test {
protected:
    // The counter store opens the data file that the score store's create makes, so create must
    // run first. Opening carries an error text when the store is missing.
    void SetUp() override {
        ASSERT_TRUE(SqliteScoreStore::create(m_temp.file("data")).store);
        SqliteCounterStore::Opening opening = SqliteCounterStore::open(m_temp.file("data"));
        ASSERT_TRUE(opening.store) << opening.error;
        m_store = std::move(opening.store);
        // The server reads m_now through this lambda, so a test moves time by changing m_now
        // between requests.
        m_server = std::make_unique<OnlineCounterServer>(*m_store, [this] { return m_now; });
        m_server->install(m_routes);
    }

    // Builds a request by hand and dispatches it through the routes, with no socket involved. The
    // Cookie header is set only when a cookie is given.
    HttpReply get(const std::string& path, const std::string& query,
                  const std::string& cookie = {}) {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.query = query;
        if (!cookie.empty()) {
            request.headers = {{"Cookie", cookie}};
        }
        return m_routes.dispatch(request);
    }

    // The start page with the query "vkb" carries a fresh visitor id in its body. On failure this
    // returns an empty id after the checks fail.
    std::string visit() {
        const HttpReply reply = get("/", "vkb");
        EXPECT_EQ(reply.status, 200);
        std::optional<std::string> id = OnlineCounter::visitorIdIn(*reply.body);
        EXPECT_TRUE(id);
        return id.value_or("");
    }

    // The id goes out as the session cookie, and the body holds the count inside <x0> tags.
    std::string count(const std::string& id) {
        return *get("/infile/C_zxsj.aspx", "dlmc=vkb&a=", "ASP.NET_SessionId=" + id).body;
    }

    tastoria::test::TempDir m_temp;
    std::int64_t m_now = 1'700'000'000'000;
    std::unique_ptr<SqliteCounterStore> m_store;
    EndpointRoutes m_routes;
    std::unique_ptr<OnlineCounterServer> m_server;
};

TEST_F(OnlineCounterServerTest, GivesNewIdsOnTheStartPage) {
    const std::string first = visit();
    EXPECT_TRUE(std::regex_match(first, std::regex("[a-z0-9]{24}"))) << first;
    EXPECT_NE(visit(), first);
    EXPECT_NE(get("/", "vkb").body->find("Qpid=\""), std::string::npos);
    EXPECT_EQ(get("/", "").status, 404);
}

TEST_F(OnlineCounterServerTest, CountsTheVisitorsSeenInTheLastThirtySeconds) {
    const std::string early = visit();
    m_now += 15 * kSecond;
    const std::string a = visit();
    const std::string b = visit();
    // Asking for the count also marks the asker as seen, so all three visitors are within 30 s.
    EXPECT_EQ(count(a), "<x0>3</x0>");
    m_now += 20 * kSecond; // early was last seen 35 s ago, a and b 20 s
    EXPECT_EQ(count(b), "<x0>2</x0>");
    EXPECT_EQ(count(early), "<x0>3</x0>"); // seen again, and counted again
}

// One program restarted five times in a quarter of an hour, asking every 10 s while it runs,
// is one program online, not five.
TEST_F(OnlineCounterServerTest, ARestartedProgramCountsOnce) {
    std::string last;
    for (int start = 0; start < 5; ++start) {
        last = visit();
        // Each run lasts 17 asks of 10 s each, which is 170 s, and then a 5 s restart follows.
        for (int ask = 0; ask < 17; ++ask) { // about three minutes of asking
            m_now += 10 * kSecond;
            // The run before lingers for 30 s after its last request, then drops out.
            const bool lingering = start > 0 && ask < 2;
            // The previous id was last seen at its final ask. Ask 0 comes 15 s after that and ask
            // 1 comes 25 s after, so both still count it; ask 2 comes at 35 s and no longer does.
            EXPECT_EQ(count(last), lingering ? "<x0>2</x0>" : "<x0>1</x0>")
                << "start " << start << ", ask " << ask;
        }
        m_now += 5 * kSecond; // the restart
    }
}

TEST_F(OnlineCounterServerTest, AnUnknownOrForgottenIdGetsAnEmptyCount) {
    const std::string id = visit();
    // An id the server never gave, and a request with no cookie at all, both get empty tags rather
    // than a zero.
    EXPECT_EQ(count("not-an-id-it-ever-gave-x"), "<x0></x0>");
    EXPECT_EQ(*get("/infile/C_zxsj.aspx", "dlmc=vkb&a=").body, "<x0></x0>");
    // 25 × 60 minutes is 25 hours, past the day after which visitors are forgotten.
    m_now += 25 * 60 * kMinute;
    visit(); // forgets the visitors not seen for a day
    EXPECT_EQ(count(id), "<x0></x0>");
}

TEST(OnlineCounterCookie, FindsTheSessionIdAmongTheCookies) {
    struct Case {
        std::string cookie;
        std::string id;
    } cases[] = {
        {"ASP.NET_SessionId=abc", "abc"},
        {"a=1; ASP.NET_SessionId=abc; b=2", "abc"},
        {"ASP.NET_SessionIdX=abc", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        // The lowercase header name is still found. The cookie name must match in full, so a
        // longer name that merely starts the same gives an empty id.
        request.headers = {{"cookie", c.cookie}};
        EXPECT_EQ(OnlineCounterServer::visitorIdOf(request), c.id) << c.cookie;
    }
}

// Records the caption the counter sets, in place of a window.
class Caption : public OnlineCounterHost {
public:
    void setOnlineCaption(std::string caption) override { text = std::move(caption); }
    std::string text;
};

// Runs end to end against a real server process. tick starts a request, waitForTick waits for its
// answer, and the caption then shows a count of one in GBK text.
TEST(OnlineCounterProcess, TheProgramsCounterShowsTheServersCount) {
    tastoria::test::TempDir temp;
    ASSERT_EQ(runServerCommand("init " + temp.file("data")).exitCode, 0);
    ServerProcess server(temp.file("data"), temp.file("serve.err"));
    ASSERT_TRUE(server.listening());
    HttpClient http;
    Caption caption;
    OnlineCounter counter(http, "http://127.0.0.1:" + std::to_string(server.port()), caption);
    ASSERT_TRUE(counter.tick());
    counter.waitForTick();
    EXPECT_EQ(caption.text, gbk("当前有 1 位VKB用户与您同在"));
    EXPECT_EQ(counter.visitorId().size(), 24u);
}

} // namespace
} // namespace tastoria::server::test
