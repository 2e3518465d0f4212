// The HTTP layer in this process on 127.0.0.1, with routes of the test's own: what it answers when
// an endpoint fails, and how it holds request bodies when many arrive at once.
#include "server/endpoints/endpoint_routes.h"
#include "server/http/http_listener.h"
#include "server/raw_connection.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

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

} // namespace
} // namespace tastoria::server::test
