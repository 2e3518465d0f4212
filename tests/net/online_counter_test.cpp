/*
 * Tests OnlineCounter against a scripted counter service. A round first fetches a start page to
 * read a visitor id after "Qpid". It then asks the count page, sending that id as a session
 * cookie, and hands a caption to its OnlineCounterHost. tick starts a round in the background and
 * returns false while one is still running, and waitForTick blocks until the round ends.
 * CaptionRecord guards its list with a mutex because captions arrive from the background round.
 */
#include "net/http_client.h"
#include "net/online_counter.h"
#include "recording_server.h"
#include "text/gbk.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace tastoria {
namespace {

using test::RecordingServer;

// A 24-character id, the length visitorIdIn keeps.
const std::string kId = "abcdefghijklmnopqrstuvwx";

class CaptionRecord : public OnlineCounterHost {
public:
    void setOnlineCaption(std::string caption) override {
        std::lock_guard lock(m_mutex);
        m_captions.push_back(std::move(caption));
    }
    std::vector<std::string> captions() {
        std::lock_guard lock(m_mutex);
        return m_captions;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_captions;
};

// A counter service whose count replies are scripted in turn (the last one repeats).
RecordingServer::Script service(std::vector<std::string> counts) {
    // Shared so that every copy of the returned script advances the same position. With counts
    // {"A","B"}, the replies are A, B, B, and so on. counts must not be empty.
    auto next = std::make_shared<std::size_t>(0);
    return [counts, next](const std::string& request) -> std::optional<std::string> {
        // The start page carries the id in a script.
        if (request.starts_with("GET /?vkb ")) {
            return RecordingServer::reply("<script>var Qpid=\"" + kId + "\";</script>");
        }
        const std::string& count = counts[std::min(*next, counts.size() - 1)];
        ++*next;
        return RecordingServer::reply(count);
    };
}

std::vector<std::string> requestLines(const RecordingServer& server) {
    std::vector<std::string> lines;
    for (const std::string& request : server.requests()) {
        // Keeps only the method and target of each request, cut before the protocol.
        lines.push_back(request.substr(0, request.find(" HTTP/1.1")));
    }
    return lines;
}

TEST(OnlineCounter, FindsTheVisitorIdAfterQpid) {
    struct Case {
        std::string page;
        std::optional<std::string> id;
    } cases[] = {
        {"var Qpid=\"" + kId + "\";", kId},
        {"Qpid='" + kId + "' Qpid=\"other\"", kId},
        {"Qpid=\"short\"", "\"short\""}, // the last 24 of fewer than 25 characters: all
        {"no id here", std::nullopt},
        {"ends with Qpid=", std::nullopt},
        {"Qpid=\"abc\r\nX-Injected: 1\"", std::nullopt}, // would end the cookie's header line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlineCounter::visitorIdIn(c.page), c.id) << c.page;
    }
}

TEST(OnlineCounter, FindsTheCountBetweenTheMarkers) {
    struct Case {
        std::string reply;
        std::optional<std::string> count;
    } cases[] = {
        {"<x0>37</x0>", "37"}, {"<x0></x0>", ""},          {"a<x0>5<x0>6</x0>", "5"},
        {"<x0>12", "12"},      {"no count", std::nullopt}, {"</x0><x0>8</x0>", "8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlineCounter::countIn(c.reply), c.count) << c.reply;
    }
    EXPECT_EQ(OnlineCounter::onlineCaption("37"), gbk("当前有 37 位VKB用户与您同在"));
}

TEST(OnlineCounter, VisitsOnceThenAsksForTheCountWithTheIdAsCookie) {
    RecordingServer server(service({"<x0>37</x0>"}));
    HttpClient http;
    CaptionRecord host;
    OnlineCounter counter(http, server.url(""), host);
    for (int i = 0; i < 2; ++i) {
        // Each round is waited for before the next tick, since a tick is refused while a round
        // runs.
        ASSERT_TRUE(counter.tick());
        counter.waitForTick();
    }
    EXPECT_EQ(counter.visitorId(), kId);
    EXPECT_EQ(host.captions(), std::vector<std::string>(2, gbk("当前有 37 位VKB用户与您同在")));
    // The start page is fetched only in the first round; the second round reuses the stored id.
    EXPECT_EQ(requestLines(server),
              (std::vector<std::string>{"GET /?vkb", "GET /infile/C_zxsj.aspx?dlmc=vkb&a=",
                                        "GET /infile/C_zxsj.aspx?dlmc=vkb&a="}));
    const std::string query = server.requests()[1];
    const std::string host127 = "127.0.0.1:" + std::to_string(server.port());
    // The count request sends its own header lines, including the id as session cookie and a
    // Referer pointing at the start page.
    for (const std::string& line : std::vector<std::string>{
             "\r\nHost: " + host127 + "\r\n", "\r\nAccept: */*\r\n",
             "\r\nReferer: " + server.url("/?vkb") + "\r\n", "\r\nAccept-Language: zh-cn\r\n",
             "\r\nCookie: ASP.NET_SessionId=" + kId + "\r\n", "\r\nConnection: Keep-Alive\r\n",
             "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)\r\n"}) {
        EXPECT_NE(query.find(line), std::string::npos) << line;
    }
}

TEST(OnlineCounter, AnEmptyCountFetchesANewIdAndAsksOnceMorePerTick) {
    RecordingServer server(service({"<x0></x0>"}));
    HttpClient http;
    CaptionRecord host;
    OnlineCounter counter(http, server.url(""), host);
    ASSERT_TRUE(counter.tick());
    counter.waitForTick();
    // An empty count drops the id, fetches a new one and asks once more within the same tick. When
    // the count is still empty, no caption is set.
    EXPECT_EQ(requestLines(server),
              (std::vector<std::string>{"GET /?vkb", "GET /infile/C_zxsj.aspx?dlmc=vkb&a=",
                                        "GET /?vkb", "GET /infile/C_zxsj.aspx?dlmc=vkb&a="}));
    EXPECT_TRUE(host.captions().empty());
}

TEST(OnlineCounter, FailuresShowNothingAndATickWaitsForThePreviousOne) {
    RecordingServer silent([](const std::string&) { return std::nullopt; });
    HttpClient http;
    CaptionRecord host;
    OnlineCounter counter(http, silent.url(""), host);
    EXPECT_TRUE(counter.tick());
    // Waits up to about five seconds (500 steps of 10 ms) for the start-page request to arrive.
    for (int i = 0; i < 500 && silent.requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(counter.tick()); // the first still waits for the start page
    // The shutdown ends the start-page request, so the round finishes without an id.
    http.shutdown();
    counter.waitForTick();
    EXPECT_TRUE(counter.visitorId().empty());
    EXPECT_TRUE(host.captions().empty());
    // The failed round does not retry, and the refused tick sent nothing.
    EXPECT_EQ(silent.requests().size(), 1u);
}

} // namespace
} // namespace tastoria
