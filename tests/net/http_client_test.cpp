/*
 * Tests HttpClient from URL parsing and header building up to the bytes on the wire, using
 * RecordingServer, which records each raw request and answers through a script. The pure helpers
 * (hostOf, portOf, pathOf, wireUrl, withDefaultHeaders, withPostBodyHeaders and
 * withoutContentLength) are checked first. The wire tests then compare whole requests, built from
 * requestStart and defaultLines. Later groups cover reply handling, time-outs, shutdown,
 * per-request stop tokens, the failure kinds of getWatched and the process-wide cookie store that
 * client objects share.
 */
#include "net/http_client.h"
#include "net/request_headers.h"
#include "net/url_parts.h"
#include "recording_server.h"
#include "text/gbk.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::RecordingServer;

// The Accept line that is added when the caller gives none; it must match the client's text byte
// for byte.
constexpr std::string_view kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";

// The lines every request starts with: the request line, Host and the agent text.
std::string requestStart(const std::string& line, const RecordingServer& server) {
    return line + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
           "\r\nUser-Agent: " + std::string(kBrowserAgent) + "\r\n";
}

// The lines withDefaultHeaders adds for a caller with no headers: Accept, a Referer equal to the
// requested URL, then Accept-Language.
std::string defaultLines(const std::string& url) {
    return std::string(kDefaultAccept) + "Referer: " + url + "\r\nAccept-Language: zh-cn\r\n";
}

TEST(UrlParts, SplitsHostPortAndPath) {
    struct Case {
        std::string url, host;
        int port;
        std::string path;
    };
    // A URL without a scheme is taken as http, and the host is lower-cased. The default port
    // follows the scheme (80 or 443, read case-insensitively), and an empty path becomes "/". A
    // host named http is not mistaken for the scheme.
    const Case cases[] = {
        {"http://h:8080/a/b?x=1", "h", 8080, "/a/b?x=1"},
        {"h:8080/a/b?x=1", "h", 8080, "/a/b?x=1"},
        {"http://Example.COM", "example.com", 80, "/"},
        {"http://t/rj/list.asp", "t", 80, "/rj/list.asp"},
        {"http://http/a", "http", 80, "/a"},
        {"http://h:81", "h", 81, "/"},
        {"HTTPS://s/a/", "s", 443, "/a/"},
        {"https://s:8443/x", "s", 8443, "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(hostOf(c.url), c.host);
        EXPECT_EQ(portOf(c.url), c.port);
        EXPECT_EQ(pathOf(c.url), c.path);
    }
}

TEST(UrlParts, EncodesBytesOutsideTheUrlCharacterSet) {
    const std::string name = gbk("钢琴 曲");
    // Blanks, '#' and the name's GBK bytes are percent-encoded, while an existing "%41" is left as
    // it is. A URL without a scheme gets the http prefix.
    EXPECT_EQ(wireUrl("http://h/a b/" + name + "#1?q=%41"),
              "http://h/a%20b/%B8%D6%C7%D9%20%C7%FA%231?q=%41");
    EXPECT_EQ(wireUrl("h:1/x"), "http://h:1/x");
}

TEST(RequestHeaders, AddsTheDefaultLinesWhereTheCallerHasNone) {
    const std::string url = "http://h/p";
    struct Case {
        std::string caller, expected;
    };
    // Each default line is added only when the caller has no line of that name, matched
    // case-insensitively. The defaults follow the caller's text in the order Accept, Referer,
    // Accept-Language. A caller block without a final CRLF is not completed, so in the last case a
    // default is glued onto "X-A: 1".
    const Case cases[] = {
        {"", defaultLines(url)},
        {"accept: */*\r\n", "accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"},
        {"REFERER: x\r\nAccept-Language: en\r\n",
         "REFERER: x\r\nAccept-Language: en\r\n" + std::string(kDefaultAccept)},
        {"Accept: a\r\nReferer: r\r\nX-A: 1",
         "Accept: a\r\nReferer: r\r\nX-A: 1Accept-Language: zh-cn\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(withDefaultHeaders(c.caller, url), c.expected);
    }
}

TEST(RequestHeaders, APostStatesTheTrueLengthOnALineOfItsOwn) {
    struct Case {
        std::string caller;
        std::size_t size;
        std::string expected;
    };
    // The body size is written as Content-Length on its own line, after a CRLF is added to a
    // caller block that lacks one. Content-Type gets the form-encoded default only if it is
    // absent. A size of 0 adds nothing.
    const Case cases[] = {
        {"X: 1\r\n", 0, "X: 1\r\n"},
        {"Content-Type: a\r\nX: 1", 5, "Content-Type: a\r\nX: 1\r\nContent-Length: 5\r\n"},
        {"X: 1\r\n", 2,
         "X: 1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(withPostBodyHeaders(c.caller, c.size), c.expected);
    }
    // A Content-Length line is dropped whatever its case and whatever spacing comes before the
    // colon, and its line may end in CRLF, LF or a lone CR.
    EXPECT_EQ(withoutContentLength("A: 1\r\ncontent-length : 9\r\nB: 2"), "A: 1\r\nB: 2");
    EXPECT_EQ(withoutContentLength("A: 1\nContent-Length: 9\rB: 2\r\n"), "A: 1\nB: 2\r\n");
}

TEST(HttpClientWire, SendsExactlyTheHeaderLinesOfTheRequest) {
    RecordingServer server;
    const std::string url = server.url("/p?x=1");
    struct Case {
        std::string method, headers, body, expected;
    };
    const std::string start = requestStart("GET /p?x=1", server);
    const std::string postStart = requestStart("POST /p?x=1", server);
    const std::string withAll = "Accept: a\r\nReferer: r\r\n";
    // The method is matched case-insensitively, and an empty method means GET. The caller's
    // Content-Length is replaced by the body's true size, and the caller's User-Agent replaces the
    // built-in agent line. A POST with no body gets neither Content-Type nor Content-Length.
    const Case cases[] = {
        {"", "", "", start + defaultLines(url) + "\r\n"},
        {"get", "accept: */*\r\n", "",
         start + "accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n\r\n"},
        {"GET", withAll + "X-A: 1", "", start + withAll + "X-A: 1Accept-Language: zh-cn\r\n\r\n"},
        {"POST", withAll, "", postStart + withAll + "Accept-Language: zh-cn\r\n\r\n"},
        {"post", withAll + "Content-Length: 99\r\n", "a=1",
         postStart + withAll +
             "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
             "Content-Length: 3\r\n\r\na=1"},
        {"POST", withAll + "Content-Type: text/plain\r\n", "xy",
         postStart + withAll +
             "Content-Type: text/plain\r\nAccept-Language: zh-cn\r\nContent-Length: 2\r\n\r\nxy"},
        {"GET", withAll + "User-Agent: mine\r\n", "",
         "GET /p?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" +
             withAll + "User-Agent: mine\r\nAccept-Language: zh-cn\r\n\r\n"},
    };
    HttpClient client;
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.headers);
        const std::string_view body = c.body.empty() ? std::string_view() : c.body;
        EXPECT_EQ(client.fetchPage(url, c.method, "", "", "", c.headers, body), "ok");
        std::vector<std::string> requests = server.requests();
        // The server keeps every request, so its count must grow by exactly one per case.
        ASSERT_EQ(requests.size(), ++seen);
        EXPECT_EQ(requests.back(), c.expected);
    }
}

TEST(HttpClientWire, AnotherMethodSendsNothing) {
    RecordingServer server;
    HttpClient client;
    std::string replyHeaders = "stale";
    // A PUT returns an empty body, clears the reply-headers out-parameter and never reaches the
    // server.
    EXPECT_EQ(client.fetchPage(server.url("/p"), "PUT", "", "", "", "", "body", 0, &replyHeaders),
              "");
    EXPECT_EQ(replyHeaders, "");
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClientWire, SendsNamesWithBlanksAndChineseCharactersPercentEncoded) {
    RecordingServer server;
    HttpClient client;
    const std::string name = gbk("月光 曲");
    EXPECT_EQ(client.getPageText(server.url("/Vkb/" + name + ".vkb")), "ok");
    const std::string encoded = "/Vkb/%D4%C2%B9%E2%20%C7%FA.vkb";
    ASSERT_EQ(server.requests().size(), 1u);
    // The default Referer carries the encoded URL as well.
    EXPECT_EQ(server.requests()[0],
              requestStart("GET " + encoded, server) + defaultLines(server.url(encoded)) + "\r\n");
}

TEST(HttpClientWire, GoesThroughAProxyAndSendsTheUsersCredentials) {
    RecordingServer proxy;
    HttpClient client;
    const std::string url = "http://scores.invalid/list";
    const std::string proxyAddress = " 127.0.0.1:" + std::to_string(proxy.port()) + " ";
    // Blanks around the proxy address are tolerated. The target host cannot resolve, so only the
    // proxy is contacted. In the request, the line carries the absolute URL, Host names the target
    // and the credentials go in a Basic Authorization line placed before User-Agent.
    EXPECT_EQ(client.fetchPage(url, "", proxyAddress, "user", "secret", "Accept: a\r\n"), "ok");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0],
              "GET http://scores.invalid/list HTTP/1.1\r\nHost: scores.invalid\r\n"
              "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nUser-Agent: " +
                  std::string(kBrowserAgent) + "\r\nAccept: a\r\nReferer: " + url +
                  "\r\nAccept-Language: zh-cn\r\n\r\n");
}

TEST(HttpClientReply, GivesTheBodyAndTheFinalReplysHeaderBlock) {
    RecordingServer server([](const std::string& request) -> std::optional<std::string> {
        // The first request is redirected, and the client follows the 302 to /new by itself.
        if (request.starts_with("GET /old ")) {
            return "HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n";
        }
        return RecordingServer::reply(std::string("a\0b", 3), "X-Reply: 1\r\n");
    });
    HttpClient client;
    std::string headers;
    // fetchPage returns the body bytes including the embedded NUL, and the out-parameter holds
    // only the final reply's header block.
    EXPECT_EQ(client.fetchPage(server.url("/old"), "", "", "", "", "", "", 0, &headers),
              std::string("a\0b", 3));
    EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n"
                       "X-Reply: 1\r\n\r\n");
    // getPageText stops at the NUL and gives only the text before it.
    EXPECT_EQ(client.getPageText(server.url("/new")), "a");
}

TEST(HttpClientReply, RefusesARepliesLargerThanTheLimit) {
    // A body one byte over kReplyLimit makes both calls return empty, with empty headers too.
    const std::string body(HttpClient::kReplyLimit + 1, 'x');
    RecordingServer server([&body](const std::string&) { return RecordingServer::reply(body); });
    HttpClient client;
    std::string headers;
    EXPECT_EQ(client.fetchPage(server.url("/big"), "", "", "", "", "", "", 0, &headers), "");
    EXPECT_EQ(headers, "");
    EXPECT_EQ(client.getPageText(server.url("/big")), "");
}

TEST(HttpClientReply, AServerThatNeverAnswersGivesEmptyBytesAfterTheTimeOut) {
    RecordingServer server([](const std::string&) { return std::nullopt; });
    HttpClient client;
    const auto start = std::chrono::steady_clock::now();
    // The last argument is a time-out in seconds. A silent server makes the call return empty no
    // sooner than one second later, and the request is not retried.
    EXPECT_EQ(client.fetchPage(server.url("/slow"), "", "", "", "", "", "", 1), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClientReply, ShutdownEndsAWaitingRequestAtOnce) {
    RecordingServer server([](const std::string&) { return std::nullopt; });
    HttpClient client;
    auto reply = std::async(std::launch::async, [&] {
        return client.fetchPage(server.url("/slow"), "", "", "", "", "", "", 600);
    });
    while (server.requests().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    client.shutdown();
    // Bounded far below the request's own time-out: only the shutdown can end it in time.
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "");
    // After the shutdown the client sends nothing more: the later request returns empty, and the
    // server still holds only one request.
    EXPECT_EQ(client.getPageText(server.url("/later")), "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClientReply, AStopEndsThePageTextItWasGivenToAtOnce) {
    RecordingServer server([](const std::string&) { return std::nullopt; });
    HttpClient client;
    std::stop_source stop;
    auto reply = std::async(std::launch::async, [&] {
        return client.getPageText(server.url("/slow"), stop.get_token());
    });
    while (server.requests().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The stop comes only once the server holds the request, so it interrupts a wait rather than
    // preventing the send.
    stop.request_stop();
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "");
    // Only that request: the client serves the next one.
    RecordingServer answering(RecordingServer::okReply("list"));
    EXPECT_EQ(client.getPageText(answering.url("/list")), "list");
}

// A watched request says why it failed: a server that stops sending (before its reply or in the
// middle of the body) stalls long before the time-out, a cancel stops it at once, a closed port is
// unreachable. The stall limit is shortened here; the program's own is kStallLimit.
TEST(HttpClientWatched, TellsAStallACancelAndAnUnreachableServerApart) {
    using namespace std::chrono_literals;
    HttpClient client;
    {
        RecordingServer server(RecordingServer::okReply("score bytes"));
        const PageOutcome outcome = client.getWatched(server.url("/a.vkb"));
        EXPECT_TRUE(outcome.succeeded());
        EXPECT_EQ(outcome.body, "score bytes");
    }
    {
        RecordingServer server([](const std::string&) {
            return RecordingServer::reply("missing", {}, "404 Not Found");
        });
        const PageOutcome outcome = client.getWatched(server.url("/a.vkb"));
        // An HTTP error is not a transport failure: failure stays None, the status is kept and
        // succeeded() is false.
        EXPECT_EQ(outcome.failure, RequestFailure::None);
        EXPECT_EQ(outcome.status, 404);
        EXPECT_FALSE(outcome.succeeded());
    }
    const struct {
        const char* what;
        std::optional<std::string> reply;
    } stalls[] = {
        {"never answers", std::nullopt},
        {"stops in the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes."},
    };
    for (const auto& stall : stalls) {
        // The true argument keeps the connection open after the scripted reply, so the client
        // meets silence instead of a close.
        RecordingServer server([&stall](const std::string&) { return stall.reply; }, true);
        const auto start = std::chrono::steady_clock::now();
        // The third argument is the stall limit, 1.5 seconds here. Each stall must last at least
        // that long and yield an empty body, even when part of the body arrived.
        const PageOutcome outcome = client.getWatched(server.url("/a.vkb"), {}, 1500ms);
        EXPECT_EQ(outcome.failure, RequestFailure::Stalled) << stall.what;
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms) << stall.what;
        EXPECT_EQ(outcome.body, "") << stall.what;
    }
    {
        RecordingServer server([](const std::string&) { return std::nullopt; });
        std::stop_source cancel;
        auto outcome = std::async(std::launch::async, [&] {
            // The stall limit is ten minutes here, so only the cancel can end the wait.
            return client.getWatched(server.url("/a.vkb"), cancel.get_token(), 600'000ms);
        });
        while (server.requests().empty()) {
            std::this_thread::sleep_for(10ms);
        }
        cancel.request_stop();
        ASSERT_EQ(outcome.wait_for(30s), std::future_status::ready);
        EXPECT_EQ(outcome.get().failure, RequestFailure::Stopped);
    }
    int closedPort = 0;
    {
        RecordingServer gone;
        closedPort = gone.port();
    }
    // A closed port is reported as Unreachable, not as a stall.
    EXPECT_EQ(
        client.getWatched("http://127.0.0.1:" + std::to_string(closedPort) + "/a.vkb").failure,
        RequestFailure::Unreachable);
}

TEST(HttpClientCookies, ACookieIsSentBackToItsHostOnly) {
    RecordingServer server([](const std::string& request) -> std::optional<std::string> {
        if (request.starts_with("GET /login ")) {
            return RecordingServer::reply("in", "Set-Cookie: sid=abc; path=/\r\n");
        }
        if (request.starts_with("GET /logout ")) {
            return RecordingServer::reply("out", "Set-Cookie: sid=; path=/; Max-Age=0\r\n");
        }
        return RecordingServer::reply("ok");
    });
    HttpClient client;
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(client.getPageText(server.url("/login")), "in");
    // Another client object of the same process shares the store.
    HttpClient other;
    // The cookie set for this host goes out with a different client object's request to the same
    // host.
    EXPECT_EQ(other.fetchPage(server.url("/page")), "ok");
    // localhost is a different host name from the loopback address that set the cookie, so no
    // Cookie line is sent.
    EXPECT_EQ(client.fetchPage("http://localhost:" + port + "/page"), "ok");
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[1].find("\r\nCookie: sid=abc\r\n"), std::string::npos) << requests[1];
    EXPECT_EQ(requests[2].find("Cookie:"), std::string::npos) << requests[2];
    // The store is the process's: leave it as the other tests expect it.
    EXPECT_EQ(client.getPageText(server.url("/logout")), "out");
    EXPECT_EQ(client.getPageText(server.url("/page")), "ok");
    // A Max-Age=0 cookie removes the stored one.
    EXPECT_EQ(server.requests().back().find("Cookie:"), std::string::npos);
}

} // namespace
} // namespace tastoria
