// Figures of the score server's stores over loopback: the endpoints, each store and the HTTP
// layer as tastoria-server runs them, in this process (its line per request goes to standard
// error: send that to /dev/null). The PostgreSQL server is the bench's own: a cluster made by
// initdb in a temporary folder, with PostgreSQL's default (durable) settings, on 127.0.0.1.
//
//   store_bench [CLIENTS] [REQUESTS_PER_CLIENT]      (defaults: 8, 250)
//
// In one run, on the same library of 10,000 published scores:
// - the list reply with CLIENTS concurrent clients, each on one kept-alive connection: one
//   server on SQLite, one on PostgreSQL, and two on PostgreSQL with the clients split between
//   them (each with its own store, pool of connections and kept reply, as two processes have).
//   Requests per second, the median and p99 time of one request, and the processor time the
//   requests took (this process, servers and clients together, plus the database's processes),
//   as requests per second for each core busy;
// - an upload of a 50 KB score, from the client's request to the committed pending row (the
//   reply is sent after the commit), on each store: median and p99 of 100 uploads, one after
//   the other.
#include "library/score_checksum.h"
#include "server/endpoints/score_server.h"
#include "server/http/http_limits.h"
#include "server/http/http_listener.h"
#include "server/postgres_cluster.h"
#include "server/stores/postgres/postgres_score_store.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "server/upload_request.h"
#include "support/server_library_sample.h"
#include "support/timed_uploads.h"
#include "text/private_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <httplib.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace tastoria;
using namespace tastoria::server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPublishedScores = 10000;
constexpr int kUploads = 100;

httplib::Client clientOf(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_decompress(false);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true); // as Tastoria's client (libcurl) does
    return client;
}

double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void printTimes(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::size_t p99 = (times.size() * 99 + 99) / 100 - 1;
    std::printf("%s: median %.2f ms, p99 %.2f ms (%zu requests)\n", what, times[times.size() / 2],
                times[p99], times.size());
}

// Processor seconds used by this process.
double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor seconds used by the database server and the processes it started (one for each
// connection); 0 without one.
double databaseCpuSeconds(int serverPid) {
    if (serverPid <= 0) {
        return 0;
    }
    double ticks = 0;
    DIR* processes = ::opendir("/proc");
    while (dirent* entry = processes ? ::readdir(processes) : nullptr) {
        if (std::atoi(entry->d_name) <= 0) {
            continue;
        }
        std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // After the name: state, ppid, then utime and stime as the 12th and 13th fields.
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> values(13);
        for (std::string& value : values) {
            fields >> value;
        }
        if (std::atoi(entry->d_name) == serverPid || std::atoi(values[1].c_str()) == serverPid) {
            ticks += std::atof(values[11].c_str()) + std::atof(values[12].c_str());
        }
    }
    if (processes) {
        ::closedir(processes);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The list reply through the servers on ports, client c on ports[c % ports.size()].
bool measureList(const char* what, const std::vector<int>& ports, int clients, int requestsEach,
                 int databasePid) {
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::vector<int> failures(static_cast<std::size_t>(clients), 0);
    std::size_t replyBytes = 0;
    for (int port : ports) {
        if (auto first = clientOf(port).Get(test::kListPath)) {
            replyBytes = first->body.size();
        }
    }
    double cpuBefore = ownCpuSeconds();
    double databaseBefore = databaseCpuSeconds(databasePid);
    Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client = clientOf(ports[static_cast<std::size_t>(c) % ports.size()]);
            for (int i = 0; i < requestsEach; ++i) {
                Clock::time_point sent = Clock::now();
                auto reply = client.Get(test::kListPath);
                times[static_cast<std::size_t>(c)].push_back(ms(Clock::now() - sent));
                if (!reply || reply->status != 200 || reply->body.size() != replyBytes) {
                    ++failures[static_cast<std::size_t>(c)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    double seconds = ms(Clock::now() - start) / 1000;
    double ownCpu = ownCpuSeconds() - cpuBefore;
    double databaseCpu = databaseCpuSeconds(databasePid) - databaseBefore;
    std::vector<double> all;
    int failed = 0;
    for (int c = 0; c < clients; ++c) {
        all.insert(all.end(), times[static_cast<std::size_t>(c)].begin(),
                   times[static_cast<std::size_t>(c)].end());
        failed += failures[static_cast<std::size_t>(c)];
    }
    double requests = static_cast<double>(all.size());
    std::printf("list reply of %d published scores (%zu bytes), %s: %.0f requests/s with %d "
                "clients\n",
                kPublishedScores, replyBytes, what, requests / seconds, clients);
    printTimes("  one request", all);
    std::printf("  processor: %.2f s here (servers and clients), %.2f s in the database; "
                "%.0f requests/s for each core busy\n",
                ownCpu, databaseCpu, requests / (ownCpu + databaseCpu));
    if (failed > 0) {
        std::printf("list reply: %d requests failed\n", failed);
    }
    return failed == 0;
}

bool measureUpload(const char* what, int port) {
    httplib::Client client = clientOf(port);
    const std::optional<bench::TimedUploads> uploads = bench::timeUploads(client, kUploads, what);
    if (!uploads) {
        return false;
    }
    std::printf("upload of a %zu-byte score, request to committed pending row, %s: ",
                uploads->fileBytes, what);
    printTimes("end to end", uploads->milliseconds);
    return true;
}

// One score server on a store, listening on a free port of 127.0.0.1 until it goes.
class BenchServer {
public:
    explicit BenchServer(ScoreStore& store) : m_scores(store) {
        m_scores.install(m_routes);
        m_port = m_http.bind("127.0.0.1", 0);
        if (m_port > 0) {
            m_serving = std::thread([this] { m_http.run(); });
        }
    }
    ~BenchServer() {
        if (m_serving.joinable()) {
            m_http.stop();
            m_serving.join();
        }
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    int port() const { return m_port; }

private:
    EndpointRoutes m_routes;
    ScoreServer m_scores;
    HttpListener m_http{m_routes};
    int m_port = 0;
    std::thread m_serving;
};

// As tastoria-server serve opens it: one connection for each HTTP worker.
std::unique_ptr<ScoreStore> servedDatabase(const std::string& url) {
    PostgresScoreStore::Opening opening = PostgresScoreStore::open(url, HttpLimits{}.workers);
    if (!opening.store) {
        std::fprintf(stderr, "store_bench: %s\n", opening.error.c_str());
    }
    return std::move(opening.store);
}

} // namespace

int main(int argc, char** argv) {
    int clients = argc > 1 ? std::atoi(argv[1]) : 8;
    int requestsEach = argc > 2 ? std::atoi(argv[2]) : 250;
    PrivateFolder folder;
    SqliteScoreStore::Opening sqlite = SqliteScoreStore::create(folder.file("data"));
    if (!sqlite.store) {
        std::fprintf(stderr, "store_bench: %s\n", sqlite.error.c_str());
        return 1;
    }
    test::PostgresCluster cluster(true);
    std::string url = cluster.error().empty() ? cluster.createDatabase("bench") : "";
    PostgresScoreStore::Opening setup =
        url.empty() ? PostgresScoreStore::Opening{nullptr, {}} : PostgresScoreStore::create(url);
    if (!setup.store) {
        std::fprintf(stderr, "store_bench: no database: %s%s\n", cluster.error().c_str(),
                     setup.error.c_str());
        return 1;
    }
    std::vector<NewScore> library = bench::publishedLibrary(kPublishedScores);
    sqlite.store->addAll(library, ScoreState::Published);
    setup.store->addAll(library, ScoreState::Published);
    std::unique_ptr<ScoreStore> first = servedDatabase(url);
    std::unique_ptr<ScoreStore> second = servedDatabase(url);
    if (!first || !second) {
        return 1;
    }

    BenchServer onSqlite(*sqlite.store);
    BenchServer onDatabase(*first);
    BenchServer another(*second);
    if (onSqlite.port() <= 0 || onDatabase.port() <= 0 || another.port() <= 0) {
        std::fprintf(stderr, "store_bench: cannot listen on 127.0.0.1\n");
        return 1;
    }
    bool ok = measureList("one server on SQLite", {onSqlite.port()}, clients, requestsEach, 0) &&
              measureList("one server on PostgreSQL", {onDatabase.port()}, clients, requestsEach,
                          cluster.serverPid()) &&
              measureList("two servers on PostgreSQL", {onDatabase.port(), another.port()}, clients,
                          requestsEach, cluster.serverPid()) &&
              measureUpload("SQLite", onSqlite.port()) &&
              measureUpload("PostgreSQL", onDatabase.port());
    return ok ? 0 : 1;
}
