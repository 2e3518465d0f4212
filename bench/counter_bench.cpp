// The online counter's count query over loopback, as tastoria-server runs it (its endpoints, store
// and HTTP layer in this process, with the layer's line per request on standard error): requests
// per second with 1,000 distinct visitor ids, each request one visitor's count query with the
// program's header lines, and the median and p99 time of one request.
//
//   counter_bench [CLIENTS] [REQUESTS_PER_CLIENT] [--store DATA|URL] 2>/dev/null
//                                                                   (defaults: 8, 1000)
//
// Without --store it measures, in one run, a data folder of its own (SQLite) and a PostgreSQL
// database of its own: a cluster made by initdb in a temporary folder, with PostgreSQL's default
// (durable) settings, on 127.0.0.1. With --store it measures that store (made with init where it
// does not exist yet), adding its 1,000 visitors to it.
#include "server/endpoints/online_counter_server.h"
#include "server/http/http_listener.h"
#include "server/postgres_cluster.h"
#include "server/stores/store_location.h"
#include "support/loopback_client.h"
#include "text/private_folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Serves the counter of a store as tastoria-server does and measures its count query; false,
// with the reason on standard error, when it could not.
bool measure(const char* what, const StoreLocation& location, int clients, int requestsEach) {
    const HttpLimits limits;
    OpenedStore opened = location.create();
    if (opened.store) {
        opened = location.openToServe(limits.workers);
    }
    if (!opened.counter) {
        std::fprintf(stderr, "counter_bench: %s\n", opened.error.c_str());
        return false;
    }
    EndpointRoutes routes;
    OnlineCounterServer counter(*opened.counter);
    counter.install(routes);
    HttpListener http(routes, limits);
    const int port = http.bind("127.0.0.1", 0);
    if (port <= 0) {
        std::fprintf(stderr, "counter_bench: cannot listen on 127.0.0.1\n");
        return false;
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
                return reply && reply->status == 200 && reply->body.starts_with("<x0>") &&
                       reply->body != "<x0></x0>";
            });
    }
    http.stop();
    serving.join();
    if (ids.empty()) {
        std::fprintf(stderr, "counter_bench: the start page gave no visitor ids\n");
        return false;
    }
    std::printf("%s, count query with %d distinct visitor ids: %.0f requests/s with %d clients\n",
                what, kVisitors, run.requestsPerSecond(), clients);
    const std::string times = std::string(what) + ", count query, one request";
    bench::printTimes(times.c_str(), run.times);
    if (run.failed > 0) {
        std::printf("%s, count query: %d requests failed\n", what, run.failed);
    }
    return run.failed == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> numbers;
    std::string store;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc) {
            store = argv[++i];
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    const int clients = numbers.size() > 0 ? numbers[0] : 8;
    const int requestsEach = numbers.size() > 1 ? numbers[1] : 1000;
    if (!store.empty()) {
        StoreLocation location(store);
        return measure(location.shown().c_str(), location, clients, requestsEach) ? 0 : 1;
    }

    PrivateFolder folder;
    bool ok = measure("SQLite", StoreLocation(folder.file("data")), clients, requestsEach);
    test::PostgresCluster cluster(true);
    const std::string url = cluster.error().empty() ? cluster.createDatabase("bench") : "";
    if (url.empty()) {
        std::fprintf(stderr, "counter_bench: no database: %s\n", cluster.error().c_str());
        return 1;
    }
    ok = measure("PostgreSQL", StoreLocation(url), clients, requestsEach) && ok;
    return ok ? 0 : 1;
}
