// The online counter's load on PostgreSQL as programs poll it: how many rows of the visitors'
// table the database reads per second when PROGRAMS programs, each with its own visitor id, ask
// for the count every 10 s (as Tastoria does), served by one tastoria-server's counter endpoints
// and HTTP layer in this process.
//
//   counter_rows_bench [PROGRAMS] [SECONDS] 2>/dev/null      (defaults: 10000, 20)
//
// The database is a cluster of its own made by initdb in a temporary folder, with fsync off so
// that the polling rate is the programs', not the disk's. Rows read are PostgreSQL's own counts
// for the table and its indexes (pg_stat_user_tables.seq_tup_read + pg_stat_user_indexes
// .idx_tup_read), taken before and after the run. The programs' requests are paced over the run;
// when the machine cannot keep that pace, the rows per request show what the full rate would
// cost.
#include "server/endpoints/online_counter_server.h"
#include "server/http/http_listener.h"
#include "server/postgres_cluster.h"
#include "server/stores/postgres/postgres_connection.h"
#include "server/stores/store_location.h"
#include "support/loopback_client.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

using namespace tastoria;
using namespace tastoria::server;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollSeconds = 10;
constexpr int kClients = 8;

// Rows of the visitors' table read so far, by PostgreSQL's statistics; -1 when it cannot say.
std::int64_t rowsRead(const std::string& url) {
    std::string error;
    std::unique_ptr<PostgresConnection> connection = PostgresConnection::connect(url, error);
    if (!connection) {
        return -1;
    }
    PostgresConnection::Result result = connection->query(
        "SELECT (SELECT coalesce(seq_tup_read, 0) FROM pg_stat_user_tables "
        "WHERE relname = 'visitors')::bigint + (SELECT coalesce(sum(idx_tup_read), 0) "
        "FROM pg_stat_user_indexes WHERE relname = 'visitors')::bigint");
    return result.ok() && result.rows() == 1 ? result.integer(0, 0) : -1;
}

// The statistics reach the view a moment after the backends report them: waits until two
// readings a second apart agree.
std::int64_t settledRowsRead(const std::string& url) {
    std::int64_t last = rowsRead(url);
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::int64_t now = rowsRead(url);
        if (now == last) {
            return now;
        }
        last = now;
    }
    return last;
}

} // namespace

int main(int argc, char** argv) {
    const int programs = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    if (programs <= 0 || seconds <= 0) {
        std::fprintf(stderr, "usage: counter_rows_bench [PROGRAMS] [SECONDS]\n");
        return 2;
    }
    test::PostgresCluster cluster;
    const std::string url = cluster.error().empty() ? cluster.createDatabase("bench") : "";
    if (url.empty()) {
        std::fprintf(stderr, "counter_rows_bench: no database: %s\n", cluster.error().c_str());
        return 1;
    }
    const StoreLocation location(url);
    const HttpLimits limits;
    std::int64_t served = 0;
    std::atomic<int> failed = 0;
    double elapsed = 0;
    std::int64_t before = 0;
    {
        OpenedStore created = location.create();
        OpenedStore opened = created.store ? location.openToServe(limits.workers) : OpenedStore{};
        if (!opened.counter) {
            std::fprintf(stderr, "counter_rows_bench: %s\n",
                         (created.error + opened.error).c_str());
            return 1;
        }
        // Every program has its id already and was seen a moment ago: all of them are online.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        std::vector<std::string> ids;
        std::vector<Visitor> visitors;
        std::mt19937_64 random(7);
        for (int i = 0; i < programs; ++i) {
            std::string id(OnlineCounterServer::kIdLength, 'a');
            for (char& c : id) {
                c = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
            }
            ids.push_back(id);
            visitors.push_back({id, now});
        }
        if (!opened.counter->restoreVisitors(visitors)) {
            std::fprintf(stderr, "counter_rows_bench: cannot store the visitors\n");
            return 1;
        }
        EndpointRoutes routes;
        OnlineCounterServer counter(*opened.counter);
        counter.install(routes);
        HttpListener http(routes, limits);
        const int port = http.bind("127.0.0.1", 0);
        if (port <= 0) {
            std::fprintf(stderr, "counter_rows_bench: cannot listen on 127.0.0.1\n");
            return 1;
        }
        std::thread serving([&http] { http.run(); });
        before = settledRowsRead(url);

        // Each client plays programs / kClients programs, each asking once every 10 s, spread
        // evenly over the period.
        const std::int64_t total = static_cast<std::int64_t>(programs) * seconds / kPollSeconds;
        const auto interval =
            std::chrono::duration<double>(static_cast<double>(kPollSeconds) * kClients / programs);
        std::vector<std::thread> clients;
        std::atomic<std::int64_t> done = 0;
        const Clock::time_point start = Clock::now();
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client = bench::loopbackClient(port);
                for (std::int64_t i = c; i < total; i += kClients) {
                    std::this_thread::sleep_until(
                        start +
                        std::chrono::duration_cast<Clock::duration>(interval * (i / kClients)));
                    const std::string& id = ids[static_cast<std::size_t>(i % programs)];
                    auto reply = client.Get("/infile/C_zxsj.aspx?dlmc=vkb&a=",
                                            {{"Cookie", "ASP.NET_SessionId=" + id}});
                    if (!reply || reply->status != 200 || reply->body == "<x0></x0>") {
                        ++failed;
                    }
                    ++done;
                }
            });
        }
        for (std::thread& client : clients) {
            client.join();
        }
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        served = done;
        http.stop();
        serving.join();
    }
    // The server's connections are closed: every backend has reported what it read.
    const std::int64_t after = settledRowsRead(url);
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "counter_rows_bench: cannot read the statistics\n");
        return 1;
    }
    const double rows = static_cast<double>(after - before);
    const double perRequest = rows / static_cast<double>(served);
    const double targetRate = static_cast<double>(programs) / kPollSeconds;
    std::printf("counter on PostgreSQL, %d programs polling every %d s (%.0f requests/s asked):\n",
                programs, kPollSeconds, targetRate);
    std::printf("  served %lld requests in %.1f s (%.0f requests/s), %d failed\n",
                static_cast<long long>(served), elapsed, static_cast<double>(served) / elapsed,
                failed.load());
    std::printf("  rows read: %.0f in all, %.1f per request, %.0f per second measured, "
                "%.0f per second at the full rate\n",
                rows, perRequest, rows / elapsed, perRequest * targetRate);
    return failed == 0 ? 0 : 1;
}
