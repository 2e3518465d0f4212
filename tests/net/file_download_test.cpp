/*
 * Runs HttpClient::downloadToFile against a local RecordingServer and checks three things: the
 * file left in a temporary folder, the progress reports gathered by DownloadWatch and the requests
 * the server saw. When a download starts, its end is reported later through the finished callback,
 * so the tests wait on DownloadWatch before reading the file. The cases cover a complete body, a
 * short body, a reply with no length, an error reply, an unreachable port, an empty save path and
 * a shutdown in the middle of a transfer.
 */
#include "base/paths.h"
#include "download_watch.h"
#include "net/http_client.h"
#include "recording_server.h"
#include "support/test_support.h"
#include "text/file_bytes.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using test::DownloadWatch;
using test::RecordingServer;
using Report = test::DownloadReport;

// Returns the sorted names of the folder's entries, so a test can assert that no part or temporary
// file was left beside the target.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileDownload, AFullReplyIsPutInPlaceAndReportsPercent100OnceAtTheEnd) {
    const std::string body(100000, 'z');
    RecordingServer server(RecordingServer::okReply(body));
    test::TempDir dir;
    // The older file at the target shows that a complete download replaces it.
    test::writeFile(dir.file("pkg.zip"), "old");
    HttpClient client;
    DownloadWatch watch;
    ASSERT_TRUE(client.downloadToFile(watch.progress(), server.url("/u/pkg.zip"), dir.path() + "/",
                                      0, watch.finished()));
    EXPECT_TRUE(watch.waitForEnd());
    EXPECT_EQ(test::readFile(dir.file("pkg.zip")), body);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pkg.zip"});
    std::vector<Report> reports = watch.reports();
    ASSERT_FALSE(reports.empty());
    // Percent 100 is reported exactly once, as the last report, and only after every byte has
    // arrived.
    EXPECT_EQ(watch.hundreds(), 1);
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().received, 100000);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].total, 100000);
        // Percent is received * 100 / total in integer division, so 99999 received bytes still
        // report 99.
        EXPECT_EQ(reports[i].percent, reports[i].received * 100 / 100000);
        if (i > 0) {
            EXPECT_GT(reports[i].received, reports[i - 1].received);
        }
    }
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    // Everything after the Host line is compared. The download therefore sends exactly these
    // lines, in this order, and sends no Referer.
    EXPECT_EQ(request.substr(request.find("\r\n", request.find("\r\nHost:") + 2) + 2),
              "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\n"
              "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR "
              "1.1.4322)\r\n\r\n");
}

TEST(FileDownload, AShortReplyNeverReports100AndLeavesTheTargetAsItWas) {
    RecordingServer server([](const std::string&) {
        return "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + std::string(20000, 'z');
    });
    test::TempDir dir;
    test::writeFile(dir.file("temp.zip"), "old");
    HttpClient client;
    DownloadWatch watch;
    ASSERT_TRUE(client.downloadToFile(watch.progress(), server.url("/pkg.zip"),
                                      dir.file("temp.zip"), 1, watch.finished()));
    // The server promised 50000 bytes but sent 20000, so the download ends unsuccessfully and the
    // old file is left untouched.
    EXPECT_FALSE(watch.waitForEnd());
    EXPECT_EQ(watch.hundreds(), 0);
    EXPECT_EQ(test::readFile(dir.file("temp.zip")), "old");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"temp.zip"});
}

TEST(FileDownload, AReplyWithoutLengthIsTriedAttemptsTimesThenFails) {
    struct Case {
        int attempts, requests;
    };
    // Attempts of zero or below are treated as five tries, as the expected request counts show.
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{0, 5}, Case{-2, 5}}) {
        SCOPED_TRACE(c.attempts);
        RecordingServer server([](const std::string&) {
            return std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length");
        });
        test::TempDir dir;
        HttpClient client;
        DownloadWatch watch;
        EXPECT_FALSE(client.downloadToFile(watch.progress(), server.url("/pkg.zip"),
                                           dir.file("pkg.zip"), c.attempts, watch.finished()));
        // downloadToFile returns false here, and all the tries have already reached the server by
        // the time it returns.
        EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(c.requests));
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

TEST(FileDownload, ErrorRepliesAndUnreachableServersFailAtOnce) {
    RecordingServer server(
        [](const std::string&) { return RecordingServer::reply("not here", "", "404 Not Found"); });
    test::TempDir dir;
    HttpClient client;
    DownloadWatch watch;
    EXPECT_FALSE(client.downloadToFile(watch.progress(), server.url("/pkg.zip"),
                                       dir.file("pkg.zip"), 3, watch.finished()));
    // A 404 reply is not retried, even though three attempts are allowed.
    EXPECT_EQ(server.requests().size(), 1u);
    int closedPort = 0;
    {
        // The server is destroyed at the end of this block, which leaves a port that nothing
        // listens on.
        RecordingServer gone;
        closedPort = gone.port();
    }
    EXPECT_FALSE(client.downloadToFile(watch.progress(),
                                       "http://127.0.0.1:" + std::to_string(closedPort) + "/a.zip",
                                       dir.file("a.zip"), 3, watch.finished()));
    EXPECT_TRUE(filesIn(dir.path()).empty());
    // Neither failure produced a single progress report.
    EXPECT_TRUE(watch.reports().empty());
}

TEST(FileDownload, ABareNameIsWrittenIntoTheDataDirectory) {
    RecordingServer server(RecordingServer::okReply(""));
    HttpClient client;
    DownloadWatch watch;
    ASSERT_TRUE(
        client.downloadToFile(watch.progress(), server.url("/x.ini"), "", 1, watch.finished()));
    EXPECT_TRUE(watch.waitForEnd());
    // With an empty save path, the URL's bare name is written under dataPath. An empty body still
    // yields one report, at 100 percent.
    EXPECT_EQ(readFileBytes(dataPath("x.ini")), "");
    ASSERT_EQ(watch.reports().size(), 1u);
    EXPECT_EQ(watch.reports()[0].percent, 100);
}

TEST(FileDownload, ShutdownStopsARunningDownloadAndRemovesItsPart) {
    // The server sends part of the body and then keeps the connection open, silent.
    RecordingServer server(
        [](const std::string&) {
            return "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + std::string(1000, 'z');
        },
        true);
    test::TempDir dir;
    HttpClient client;
    DownloadWatch watch;
    ASSERT_TRUE(client.downloadToFile(watch.progress(), server.url("/pkg.zip"), dir.file("pkg.zip"),
                                      1, watch.finished()));
    // Waits for the first report so that the shutdown comes while the body is still arriving.
    while (watch.reports().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The shutdown ends the stalled transfer: the finished callback gets false and the partial
    // file is removed.
    client.shutdown();
    EXPECT_FALSE(watch.waitForEnd());
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

} // namespace
} // namespace tastoria
