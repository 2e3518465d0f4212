// The online counter's count query over loopback, as tastoria-server runs it (its endpoints,
// SQLite store and HTTP layer in this process, with the layer's line per request on standard
// error): requests per second with 1,000 distinct visitor ids, each request one visitor's count
// query with the program's header lines, and the median and p99 time of one request.
//
//   counter_bench [CLIENTS] [REQUESTS_PER_CLIENT] 2>/dev/null      (defaults: 8, 1000)
#include "server/http_listener.h"
#include "server/online_counter_server.h"
#include "server/sqlite_counter_store.h"
#include "server/sqlite_score_store.h"
#include "support/loopback_client.h"
#include "text/private_folder.h"

#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <regex>
#include <thread>
#include <vector>

using namespace tastoria;
using namespace tastoria::server;

namespace {

constexpr int kVisitors = 1000;

std::vector<std::string> visitors(int port) {
    httplib::Client client = bench::loopbackClient(port);
    const std::regex quoted("Qpid=\"([a-z0-9]{24})\"");
    std::vector<std::string> ids;
    for (int i = 0; i < kVisitors; ++i) {
        auto page = client.Get("/?vkb");
        std::smatch id;
        if (!page || !std::regex_search(page->body, id, quoted)) {
            return {};
        }
        ids.push_back(id[1]);
    }
    return ids;
}

} // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::atoi(argv[1]) : 8;
    const int requestsEach = argc > 2 ? std::atoi(argv[2]) : 1000;
    PrivateFolder folder;
    const std::string data = folder.file("data");
    SqliteCounterStore::Opening opening;
    if (SqliteScoreStore::create(data).store) {
        opening = SqliteCounterStore::open(data);
    }
    if (!opening.store) {
        std::fprintf(stderr, "counter_bench: %s\n", opening.error.c_str());
        return 1;
    }
    EndpointRoutes routes;
    OnlineCounterServer counter(*opening.store);
    counter.install(routes);
    HttpListener http(routes);
    const int port = http.bind("127.0.0.1", 0);
    if (port <= 0) {
        std::fprintf(stderr, "counter_bench: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::thread serving([&http] { http.run(); });

    const std::vector<std::string> ids = visitors(port);
    bench::ClientsRun run;
    if (!ids.empty()) {
        run = bench::runClients(
            port, clients, requestsEach, [&](httplib::Client& client, int c, int i) {
                const std::string& id =
                    ids[static_cast<std::size_t>(c * requestsEach + i) % ids.size()];
                const httplib::Headers headers = {
                    {"Accept", "*/*"},
                    {"Referer", "http://127.0.0.1/?vkb"},
                    {"Accept-Encoding", "gzip, deflate"},
                    {"User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)"},
                    {"Cookie", "ASP.NET_SessionId=" + id},
                    {"Accept-Language", "zh-cn"}};
                auto reply = client.Get("/infile/C_zxsj.aspx?dlmc=vkb&a=", headers);
                return reply && reply->status == 200;
            });
    }
    http.stop();
    serving.join();
    if (ids.empty()) {
        std::fprintf(stderr, "counter_bench: the start page gave no visitor ids\n");
        return 1;
    }
    std::printf("count query with %d distinct visitor ids: %.0f requests/s with %d clients\n",
                kVisitors, run.requestsPerSecond(), clients);
    bench::printTimes("count query, one request", run.times);
    if (run.failed > 0) {
        std::printf("count query: %d requests failed\n", run.failed);
    }
    return run.failed == 0 ? 0 : 1;
}
