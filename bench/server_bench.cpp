// Figures of the score server over loopback: the endpoints, the SQLite store and the HTTP layer as
// tastoria-server runs them, in this process, with the layer's line per request on standard error.
//
//   server_bench [CLIENTS] [REQUESTS_PER_CLIENT] 2>/dev/null      (defaults: 8, 250)
//
// - the list reply of 10,000 published scores: requests per second with CLIENTS concurrent
//   clients, each on one kept-alive connection, and the median and p99 time of one request;
// - an upload of a 50 KB score, from the client's request to the stored pending row (the reply
//   is sent after the commit): median and p99 of 100 uploads, one after the other.
#include "library/score_checksum.h"
#include "server/http_listener.h"
#include "server/score_server.h"
#include "server/sqlite_score_store.h"
#include "server/upload_request.h"
#include "support/loopback_client.h"
#include "text/private_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <random>
#include <thread>
#include <vector>

using namespace tastoria;
using namespace tastoria::server;
using bench::Clock;

namespace {

constexpr int kPublishedScores = 10000;
constexpr int kUploads = 100;

// Names as a club's library has them: Chinese names and nicknames of a few characters.
std::vector<NewScore> libraryOf(int count) {
    const std::vector<std::string> characters = {"小", "星", "欢", "乐", "颂", "月", "光", "曲",
                                                 "梦", "中", "的", "婚", "礼", "天", "空", "之",
                                                 "城", "卡", "农", "雨", "明", "红", "华", "夜"};
    const std::vector<std::string> categories = {"普通单音", "普通和弦", "复杂和弦", "高难欣赏"};
    std::mt19937 random(2026);
    auto word = [&](int most) {
        std::string utf8;
        for (int n = 2 + static_cast<int>(random() % static_cast<unsigned>(most - 1)); n > 0; --n) {
            utf8 += characters[random() % characters.size()];
        }
        return gbk(utf8);
    };
    std::vector<NewScore> scores;
    for (int i = 0; i < count; ++i) {
        scores.push_back({{word(10), word(6), gbk(categories[random() % categories.size()]),
                           ScoreChecksum::compute(std::to_string(i))},
                          "stored bytes"});
    }
    return scores;
}

bool measureList(int port, int clients, int requestsEach) {
    std::size_t replyBytes = 0;
    if (auto first = bench::loopbackClient(port).Get(test::kListPath)) {
        replyBytes = first->body.size();
    }
    const bench::ClientsRun run = bench::runClients(
        port, clients, requestsEach, [replyBytes](httplib::Client& client, int, int) {
            auto reply = client.Get(test::kListPath);
            return reply && reply->status == 200 && reply->body.size() == replyBytes;
        });
    std::printf("list reply of %d published scores (%zu bytes): %.0f requests/s with %d clients\n",
                kPublishedScores, replyBytes, run.requestsPerSecond(), clients);
    bench::printTimes("list reply, one request", run.times);
    if (run.failed > 0) {
        std::printf("list reply: %d requests failed\n", run.failed);
    }
    return run.failed == 0;
}

bool measureUpload(int port) {
    httplib::Client client = bench::loopbackClient(port);
    std::vector<double> times;
    std::size_t fileBytes = 0;
    for (int i = 0; i < kUploads; ++i) {
        // About 16,700 bytes of score text make a 50 KB file (three characters a byte).
        std::string text(16600, 'q');
        text += std::to_string(i);
        BuiltScoreFile file = test::scoreFile(text);
        fileBytes = file.bytes.size();
        std::string body =
            test::uploadBody(test::serverNameOf(file, "upload" + std::to_string(i)), file.bytes);
        Clock::time_point sent = Clock::now();
        auto reply = client.Post(test::kUploadPath, body, test::kUploadContentType);
        times.push_back(bench::elapsedMs(Clock::now() - sent));
        if (!reply || reply->status != 200) {
            std::printf("upload %d refused\n", i);
            return false;
        }
    }
    std::printf("upload of a %zu-byte score, request to stored pending row: ", fileBytes);
    bench::printTimes("end to end", times);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int clients = argc > 1 ? std::atoi(argv[1]) : 8;
    int requestsEach = argc > 2 ? std::atoi(argv[2]) : 250;
    PrivateFolder folder;
    SqliteScoreStore::Opening opening = SqliteScoreStore::create(folder.file("data"));
    if (!opening.store) {
        std::fprintf(stderr, "server_bench: %s\n", opening.error.c_str());
        return 1;
    }
    opening.store->addAll(libraryOf(kPublishedScores), ScoreState::Published);

    EndpointRoutes routes;
    ScoreServer scores(*opening.store);
    scores.install(routes);
    HttpListener http(routes);
    int port = http.bind("127.0.0.1", 0);
    if (port <= 0) {
        std::fprintf(stderr, "server_bench: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::thread serving([&http] { http.run(); });
    bool ok = measureList(port, clients, requestsEach) && measureUpload(port);
    http.stop();
    serving.join();
    return ok ? 0 : 1;
}
