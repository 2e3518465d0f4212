// The HTTP layer in this process on 127.0.0.1, with routes of the test's own: what it answers when
// an endpoint fails, and how it holds request bodies when many arrive at once.
#include "server/endpoints/endpoint_routes.h"
#include "server/http/http_listener.h"
#include "server/raw_connection.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tastoria::server::test {
namespace {

// A listener serving routes on a free port of 127.0.0.1 until the object goes.
class Served {
public:
    explicit Served(const EndpointRoutes& routes, const HttpLimits& limits = {})
        : m_http(routes, limits), m_port(m_http.bind("127.0.0.1", 0)),
          m_thread([this] { m_http.run(); }) {}
    ~Served() {
        m_http.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    HttpListener& http() { return m_http; }

    // The whole reply to one request sent on a connection of its own.
    std::string exchange(const std::string& request) {
        RawConnection connection(m_port);
        EXPECT_TRUE(connection.send(request));
        return connection.readUntilClosed();
    }

private:
    HttpListener m_http;
    int m_port;
    std::thread m_thread;
};

TEST(HttpListenerTest, AnEndpointThatFailsAnswers500WithTheInternalErrorText) {
    EndpointRoutes routes;
    routes.add("GET", "/fails", [](const HttpRequest&) -> HttpReply {
        throw std::runtime_error("the store broke");
    });
    routes.add("GET", "/works", [](const HttpRequest&) { return HttpReply::text(200, "ok"); });
    Served served(routes);
    ASSERT_GT(served.port(), 0);
    const std::string failed =
        served.exchange("GET /fails HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(replyStatus(failed), 500) << failed;
    EXPECT_TRUE(failed.ends_with("\r\n\r\n" + EndpointRoutes::internalErrorText())) << failed;
    // The server goes on answering.
    const std::string works =
        served.exchange("GET /works HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(replyStatus(works), 200) << works;
}

TEST(HttpListenerTest, ARequestFromMemoryIsAnsweredByTheSameConnectionLoop) {
    EndpointRoutes routes;
    routes.add("GET", "/fails", [](const HttpRequest&) -> HttpReply {
        throw std::runtime_error("the store broke");
    });
    routes.add("POST", "/echo",
               [](const HttpRequest& request) { return HttpReply::text(200, request.body); });
    // Two requests on one connection, the second chunked, then a client that closes.
    const std::string answered = HttpListener::answerFromMemory(
        routes, "GET /fails HTTP/1.1\r\nHost: a\r\n\r\n"
                "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                "3\r\nabc\r\n0\r\n\r\n");
    const std::size_t second = answered.find("HTTP/1.1 200");
    ASSERT_NE(second, std::string::npos) << answered;
    EXPECT_EQ(replyStatus(answered), 500) << answered;
    EXPECT_TRUE(answered.ends_with("\r\n\r\nabc")) << answered;
    // What the loop refuses, it refuses as on a socket.
    const std::string refused = HttpListener::answerFromMemory(
        routes, "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n");
    EXPECT_EQ(replyStatus(refused), 400) << refused;
    EXPECT_EQ(HttpListener::answerFromMemory(routes, ""), "");
}

// Waits until done() holds, looking every few milliseconds, for at most ten seconds.
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

constexpr std::size_t kMegabyte = 1024 * 1024;

std::string uploadHead(std::size_t length, bool expectContinue) {
    return "POST /up HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Length: " +
           std::to_string(length) + "\r\n" + (expectContinue ? "Expect: 100-continue\r\n" : "") +
           "\r\n";
}

bool hasRetryAfter(const std::string& reply) {
    return reply.find("\r\nRetry-After: ") != std::string::npos;
}

// The endpoint of the upload tests: it checks the body it got and keeps the most that the
// bodies of its requests held at once.
struct UploadEndpoint {
    std::atomic<std::size_t> inHandlers = 0;
    std::atomic<std::size_t> most = 0;

    HttpReply operator()(const HttpRequest& request) {
        const std::size_t now = inHandlers += request.body.size();
        std::size_t seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        const bool whole = request.body.size() == kMegabyte &&
                           request.body.find_first_not_of('u') == std::string::npos;
        inHandlers -= request.body.size();
        return HttpReply::text(whole ? 200 : 400, whole ? "ok" : "cut");
    }
};

TEST(HttpListenerTest, ABodyBeyondTheMemoryBudgetIsRefusedAtOnceBeforeItIsRead) {
    UploadEndpoint endpoint;
    EndpointRoutes routes;
    routes.add("POST", "/up", std::ref(endpoint));
    HttpLimits limits;
    limits.bodyMemory = 4 * kMegabyte;
    Served served(routes, limits);
    ASSERT_GT(served.port(), 0);
    const std::string body(kMegabyte, 'u');

    // Four uploads under way, half sent: the budget is theirs.
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 4; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(served.port()));
        ASSERT_TRUE(
            uploads.back()->send(uploadHead(body.size(), false) + body.substr(0, body.size() / 2)));
    }
    ASSERT_TRUE(waitUntil([&] { return served.http().bodyMemoryHeld() == 4 * kMegabyte; }))
        << served.http().bodyMemoryHeld();
    // A fifth gets 503 with a Retry-After on its header alone.
    RawConnection fifth(served.port());
    ASSERT_TRUE(fifth.send(uploadHead(body.size(), false)));
    const std::string refused = fifth.readUntil("\r\n\r\n");
    EXPECT_EQ(replyStatus(refused), 503) << refused;
    EXPECT_TRUE(hasRetryAfter(refused)) << refused;
    // The four are answered whole, and give their budget back.
    for (auto& upload : uploads) {
        ASSERT_TRUE(upload->send(body.substr(body.size() / 2)));
        EXPECT_EQ(replyStatus(upload->readUntilClosed()), 200);
    }
    EXPECT_TRUE(waitUntil([&] { return served.http().bodyMemoryHeld() == 0; }));
    const std::string again = served.exchange(uploadHead(body.size(), false) + body);
    EXPECT_EQ(replyStatus(again), 200) << again.substr(0, 200);
    // A chunked body takes its share as it grows, and is refused when it would pass it.
    std::string chunked = "POST /up HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 5; ++i) {
        chunked += "100000\r\n" + body + "\r\n";
    }
    limits.bodyLimit = 8 * kMegabyte;
    Served roomy(routes, limits);
    RawConnection large(roomy.port());
    large.send(chunked + "0\r\n\r\n");
    const std::string tooLarge = large.readUntil("\r\n\r\n");
    EXPECT_EQ(replyStatus(tooLarge), 503) << tooLarge;
    EXPECT_TRUE(waitUntil([&] { return roomy.http().bodyMemoryHeld() == 0; }));
}

TEST(HttpListenerTest, TwoHundredConcurrentUploadsStayWithinTheBudget) {
    UploadEndpoint endpoint;
    EndpointRoutes routes;
    routes.add("POST", "/up", std::ref(endpoint));
    HttpLimits limits;
    limits.bodyMemory = 8 * kMegabyte;
    limits.maxPerAddress = 0;
    Served served(routes, limits);
    ASSERT_GT(served.port(), 0);
    const std::string body(kMegabyte, 'u');

    std::atomic<int> taken = 0, busy = 0, other = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < 200; ++i) {
        clients.emplace_back([&] {
            // As curl sends a large upload: the body only after "100 Continue".
            RawConnection connection(served.port());
            connection.send(uploadHead(body.size(), true));
            const std::string first = connection.readUntil("\r\n\r\n", std::chrono::seconds(30));
            if (replyStatus(first) == 503 && hasRetryAfter(first)) {
                ++busy;
                return;
            }
            if (replyStatus(first) != 100 || !connection.send(body)) {
                ++other;
                return;
            }
            const std::string reply = connection.readUntilClosed(std::chrono::seconds(30));
            ++(replyStatus(reply) == 200 ? taken : other);
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(taken + busy, 200) << other;
    EXPECT_GE(taken, 8);
    EXPECT_LE(endpoint.most.load(), limits.bodyMemory);
    EXPECT_TRUE(waitUntil([&] { return served.http().bodyMemoryHeld() == 0; }));
}

} // namespace
} // namespace tastoria::server::test
