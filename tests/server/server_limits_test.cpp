// The score server as a process on 127.0.0.1 facing slow, idle and hostile clients: it keeps
// answering the others, refuses what it must before reading a body, keeps its memory small and
// ends within seconds on SIGTERM whatever the clients do.
#include "server/endpoints/upload_form.h"
#include "server/raw_connection.h"
#include "server/server_process.h"
#include "server/upload_request.h"
#include "text/gbk.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace tastoria::server::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The most memory the server may hold through any of these tests.
constexpr long kResidentLimitKb = 64 * 1024;

std::string get(const std::string& path, const std::string& headers = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Connection: close\r\n\r\n";
}

std::string post(const std::string& headers, const std::string& body = {}) {
    return std::string("POST ") + kUploadPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Connection: close\r\n\r\n" + body;
}

// The bytes of a reply after its header block.
std::string replyBody(const std::string& reply) {
    std::size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

class ServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(runServerCommand("init " + data()).exitCode, 0); }

    std::string data() const { return m_temp.file("data"); }

    std::unique_ptr<ServerProcess> serve(const std::vector<std::string>& options = {}) {
        auto server = std::make_unique<ServerProcess>(data(), m_temp.file("serve.err"), options);
        EXPECT_TRUE(server->listening()) << server->output() << server->errorText();
        return server;
    }

    // Publishes a score file through import; its server file name.
    std::string publish(const BuiltScoreFile& file, const std::string& name) {
        tastoria::test::writeFile(m_temp.file(name + ".vkb"), file.bytes);
        EXPECT_EQ(runServerCommand("import " + data() + " " + m_temp.file(name + ".vkb")).exitCode,
                  0);
        return joinServerFileName(serverNameOf(file, name));
    }

    tastoria::test::TempDir m_temp;
};

// Connections that each send a header byte every period from their own thread until the server
// closes them or the time is up.
class Tricklers {
public:
    Tricklers(int port, int count, std::chrono::milliseconds period, const char* from) {
        for (int i = 0; i < count; ++i) {
            m_connections.push_back(std::make_unique<RawConnection>(port, from));
        }
        m_thread = std::thread([this, period] {
            const std::string request = get(kListPath, "X-Slow: " + std::string(200, 'a') + "\r\n");
            for (std::size_t at = 0; !m_stop && at < request.size(); ++at) {
                for (auto& connection : m_connections) {
                    connection->send(request.substr(at, 1));
                }
                std::this_thread::sleep_for(period);
            }
        });
    }
    ~Tricklers() {
        m_stop = true;
        m_thread.join();
    }

    std::vector<std::unique_ptr<RawConnection>>& connections() { return m_connections; }

private:
    std::vector<std::unique_ptr<RawConnection>> m_connections;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// The sockets a process holds: its listening one and the connections it has taken.
int socketsOf(pid_t pid) {
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code unreadable;
        sockets +=
            std::filesystem::read_symlink(entry.path(), unreadable).string().starts_with("socket:")
                ? 1
                : 0;
    }
    return sockets;
}

// Waits until the server holds `count` connections (beside its listening socket), exactly or at
// least, for at most ten seconds; whether it came to that.
bool holdsConnections(ServerProcess& server, int count, bool exactly = true) {
    const Clock::time_point deadline = Clock::now() + 10s;
    for (;;) {
        const int held = socketsOf(server.pid()) - 1;
        if (held == count || (!exactly && held > count)) {
            return true;
        }
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
}

int openCount(std::vector<std::unique_ptr<RawConnection>>& connections) {
    int open = 0;
    for (auto& connection : connections) {
        open += connection->connected() && !connection->closedNow() ? 1 : 0;
    }
    return open;
}

TEST_F(ServerLimitsTest, SlowAndIdleClientsLeaveTheListAnsweredAndAreCutOff) {
    BuiltScoreFile song = scoreFile("qwe");
    std::string listed = publish(song, "song") + " <br>";
    auto server = serve({"--header-timeout", "3", "--idle-timeout", "1"});

    // More slow clients than the old server had threads: trickling headers, silent, and idle
    // after a first request.
    Tricklers tricklers(server->port(), 40, 100ms, "127.0.0.2");
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.3"));
    }
    RawConnection idle(server->port(), "127.0.0.4");
    ASSERT_TRUE(idle.send("GET " + std::string(kListPath) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string idleReply = idle.readUntil("\r\n\r\n");
    EXPECT_EQ(replyStatus(idleReply), 200);
    // The slow clients are the server's (the idle one may be cut off by now).
    ASSERT_TRUE(holdsConnections(*server, 80, false));

    RawConnection list(server->port());
    ASSERT_TRUE(list.send(get(kListPath)));
    std::string reply = list.readUntilClosed();
    EXPECT_EQ(replyStatus(reply), 200);
    EXPECT_EQ(replyBody(reply), listed);
    // Answered while every slow client still held its connection.
    EXPECT_EQ(openCount(tricklers.connections()), 40);
    EXPECT_EQ(openCount(silent), 40);

    // The header deadline covers the whole header block, however steadily the bytes come, and
    // the idle limit ends the kept-alive connection.
    for (auto& connection : tricklers.connections()) {
        EXPECT_TRUE(connection->closedWithin(6s));
    }
    for (auto& connection : silent) {
        EXPECT_TRUE(connection->closedWithin(6s));
    }
    EXPECT_TRUE(idle.closedWithin(6s));
    EXPECT_LT(server->residentKb(), kResidentLimitKb);
}

TEST_F(ServerLimitsTest, AConnectionBeyondTheCapsIsClosedAtOnce) {
    auto server = serve({"--max-per-address", "4", "--max-connections", "8"});
    auto answered = [&](RawConnection& connection) {
        return connection.send(get(kListPath)) && replyStatus(connection.readUntilClosed()) == 200;
    };
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
    }
    RawConnection fifthOfOne(server->port(), "127.0.0.2");
    EXPECT_TRUE(fifthOfOne.closedWithin(2s));
    // Another address is still served, up to the cap on all connections.
    RawConnection other(server->port(), "127.0.0.3");
    EXPECT_TRUE(answered(other));
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.3"));
    }
    ASSERT_TRUE(holdsConnections(*server, 8));
    RawConnection ninth(server->port(), "127.0.0.4");
    EXPECT_TRUE(ninth.closedWithin(2s));
    // A closed connection frees its place.
    held.erase(held.begin());
    ASSERT_TRUE(holdsConnections(*server, 7));
    RawConnection again(server->port(), "127.0.0.2");
    EXPECT_TRUE(answered(again));
    EXPECT_EQ(openCount(held), 7);
}

TEST_F(ServerLimitsTest, HostileRequestsAreRefusedBeforeTheirBodyAndMemoryStaysSmall) {
    BuiltScoreFile big = scoreFile(std::string(100000, 'q'));
    std::string bigName = publish(big, "big");
    std::string download = std::string(kDownloadFolder) + bigName;
    std::string ranges = "Range: bytes=0-0";
    for (int i = 1; i < 500; ++i) {
        ranges += "," + std::to_string(i * 100) + "-" + std::to_string(i * 100 + 99999);
    }
    std::string manyHeaders;
    for (int i = 0; i < 150; ++i) {
        manyHeaders += "X-H" + std::to_string(i) + ": 1\r\n";
    }
    const std::string form = "Content-Type: " + std::string(kUploadContentType) + "\r\n";
    auto server = serve();

    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"bad request line", "GARBAGE\r\n\r\n", 400},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"8 KB path", get("/" + std::string(8192, 'a')), 414},
        {"150 header lines", get(kListPath, manyHeaders), 431},
        {"a 20 KB header", get(kListPath, "X-Big: " + std::string(20000, 'a') + "\r\n"), 431},
        {"bad escape in the path", get("/RJ/wolnt/Qp/Vkb/%G0"), 400},
        {"repeated length", post(form + "Content-Length: 5\r\nContent-Length: 5\r\n", "abcde"),
         400},
        {"conflicting lengths", post(form + "Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
        {"listed length", post(form + "Content-Length: 5, 5\r\n", "abcde"), 400},
        {"length and chunked",
         post(form + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"), 400},
        {"chunked and length",
         post(form + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n"), 400},
        {"other coding", post(form + "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n"), 400},
        {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"malformed chunk size", post(form + "Transfer-Encoding: chunked\r\n", "zz\r\nabc\r\n"),
         400},
        {"huge declared length", post(form + "Content-Length: 1000000000000\r\n"), 413},
        {"chunks beyond the limit",
         post(form + "Transfer-Encoding: chunked\r\n", "200000\r\n" + std::string(4096, 'a')), 413},
    };
    for (const Case& c : cases) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(c.request)) << c.what;
        // Answered at once, without waiting for a body that never comes.
        std::string reply = connection.readUntilClosed(3s);
        EXPECT_EQ(replyStatus(reply), c.status) << c.what << "\n" << reply;
        EXPECT_FALSE(replyBody(reply).empty()) << c.what;
        EXPECT_LT(server->residentKb(), kResidentLimitKb) << c.what;
    }

    // Ranges are ignored: the whole score, once, as a plain 200.
    for (int i = 0; i < 4; ++i) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.send(get(download, ranges + "\r\n")));
        std::string reply = connection.readUntilClosed();
        EXPECT_EQ(replyStatus(reply), 200);
        EXPECT_EQ(reply.find("Content-Range"), std::string::npos);
        EXPECT_EQ(replyBody(reply), big.bytes);
    }
    RawConnection list(server->port());
    ASSERT_TRUE(list.send(get(kListPath, "Range: bytes=0-3\r\n")));
    std::string listReply = list.readUntilClosed();
    EXPECT_EQ(replyStatus(listReply), 200);
    EXPECT_EQ(replyBody(listReply), bigName + " <br>");
    EXPECT_LT(server->residentKb(), kResidentLimitKb);
}

TEST_F(ServerLimitsTest, ChunkedAndContinuedUploadsAreTaken) {
    auto server = serve();
    BuiltScoreFile chunkedFile = scoreFile("qwe");
    std::string body = uploadBody(serverNameOf(chunkedFile, "chunked"), chunkedFile.bytes);
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += 1000) {
        std::string piece = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        chunks += std::string(size) + "\r\n" + piece + "\r\n";
    }
    RawConnection chunked(server->port());
    ASSERT_TRUE(chunked.send(post("Content-Type: " + std::string(kUploadContentType) +
                                      "\r\nTransfer-Encoding: chunked\r\n",
                                  chunks + "0\r\n\r\n")));
    std::string reply = chunked.readUntilClosed();
    EXPECT_EQ(replyStatus(reply), 200) << reply;
    EXPECT_NE(reply.find(gbk("成功")), std::string::npos);

    // The client that waits for "100 Continue" before it sends its body, as libcurl does.
    BuiltScoreFile continuedFile = scoreFile("asd");
    body = uploadBody(serverNameOf(continuedFile, "continued"), continuedFile.bytes);
    RawConnection continued(server->port());
    ASSERT_TRUE(continued.send(post(
        "Content-Type: " + std::string(kUploadContentType) +
        "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n")));
    std::string interim;
    for (auto until = Clock::now() + 5s;
         interim.find("\r\n\r\n") == std::string::npos && Clock::now() < until;) {
        interim += continued.readUntilClosed(100ms);
    }
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(continued.send(body));
    reply = continued.readUntilClosed();
    EXPECT_EQ(replyStatus(reply), 200) << reply;
    CommandResult pending = runServerCommand("pending " + data());
    EXPECT_NE(pending.out.find(chunkedFile.checksum), std::string::npos);
    EXPECT_NE(pending.out.find(continuedFile.checksum), std::string::npos);
}

TEST_F(ServerLimitsTest, SigtermEndsWithinThreeSecondsWhateverTheClientsDo) {
    // Default limits: without the stop, these clients could hold on for ten seconds or more.
    auto server = serve();
    Tricklers tricklers(server->port(), 20, 100ms, "127.0.0.2");
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.3"));
    }
    RawConnection unfinished(server->port());
    ASSERT_TRUE(unfinished.send(
        post("Content-Type: " + std::string(kUploadContentType) + "\r\nContent-Length: 100000\r\n",
             "-----")));
    RawConnection idle(server->port());
    ASSERT_TRUE(idle.send("GET " + std::string(kListPath) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(replyStatus(idle.readUntil("\r\n\r\n")), 200);
    ASSERT_TRUE(holdsConnections(*server, 42, false));

    Clock::time_point signalled = Clock::now();
    ::kill(server->pid(), SIGTERM);
    // Between requests, a connection is closed at once, and no new one is taken.
    EXPECT_TRUE(idle.closedWithin(1s));
    RawConnection late(server->port());
    EXPECT_TRUE(!late.connected() || late.closedWithin(1s));
    EXPECT_EQ(server->stop(0), 0);
    EXPECT_LT(Clock::now() - signalled, 3s);
}

} // namespace
} // namespace tastoria::server::test
