#include "net/http_client.h"
#include "net/update_check.h"
#include "recording_server.h"
#include "support/test_support.h"
#include "text/gbk.h"

#include <future>
#include <gtest/gtest.h>

namespace tastoria {
namespace {

using Outcome = UpdateCheckResult::Outcome;
using test::RecordingServer;

const std::string kNotNewer = "[Update]\r\ndna=4.0.3\r\ndna1=1000.4\r\nrd2=/a.zip\r\n";

std::string base(const RecordingServer& server) {
    return server.url("");
}

TEST(UpdateCheck, FetchesThePageKeepsItAsUpdateIniAndJudgesIt) {
    const std::string page = gbk("[Update]\r\ndna=4.0.4\r\ndna1=1000.5\r\nrd2=/RJ/a.zip\r\n"
                                 "[gg]\r\nname=论坛|帮助\r\nid=http://a/|http://b/\r\n");
    RecordingServer server(RecordingServer::okReply(page));
    test::TempDir dir;
    HttpClient http;
    UpdateCheck check(http, base(server), dir.file("Update.ini"));
    const UpdateCheckResult result = check.run();
    EXPECT_EQ(result.outcome, Outcome::Newer);
    EXPECT_EQ(result.version, "4.0.4");
    EXPECT_EQ(result.archiveUrl, base(server) + "/RJ/a.zip");
    EXPECT_EQ(result.bannerLinks,
              (BannerLinks{{gbk("论坛"), gbk("帮助")}, {"http://a/", "http://b/"}}));
    EXPECT_EQ(test::readFile(dir.file("Update.ini")), page);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /RJ/wolnt/Update.htm HTTP/1.1\r\n"));
}

TEST(UpdateCheck, OnlyTheSecondNotNewerCheckOfARunIsToldInABox) {
    RecordingServer server(RecordingServer::okReply(kNotNewer));
    test::TempDir dir;
    HttpClient http;
    UpdateCheck check(http, base(server), dir.file("Update.ini"));
    std::vector<bool> boxes;
    for (int i = 0; i < 3; ++i) {
        const UpdateCheckResult result = check.run();
        EXPECT_EQ(result.outcome, Outcome::NotNewer);
        EXPECT_FALSE(result.bannerLinks); // no section "gg": the banner keeps its entries
        boxes.push_back(result.showNotNewerBox);
    }
    EXPECT_EQ(boxes, (std::vector<bool>{false, true, true}));
}

TEST(UpdateCheck, AFailedCheckKeepsTheEmptyPageAndIsNoNotNewerCheck) {
    RecordingServer server(RecordingServer::okReply(""));
    test::TempDir dir;
    test::writeFile(dir.file("Update.ini"), kNotNewer);
    HttpClient http;
    UpdateCheck check(http, base(server), dir.file("Update.ini"));
    EXPECT_EQ(check.run().outcome, Outcome::Failed);
    EXPECT_EQ(test::readFile(dir.file("Update.ini")), "");
    EXPECT_FALSE(check.noUpdateSeen());
}

TEST(UpdateCheck, HandsItsResultOnFromItsWorker) {
    RecordingServer server(RecordingServer::okReply(kNotNewer));
    test::TempDir dir;
    HttpClient http;
    UpdateCheck check(http, base(server), dir.file("Update.ini"));
    std::promise<Outcome> done;
    check.start([&done](UpdateCheckResult result) { done.set_value(result.outcome); });
    std::future<Outcome> outcome = done.get_future();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(outcome.get(), Outcome::NotNewer);
}

} // namespace
} // namespace tastoria
