// Moving a club's data folder into a PostgreSQL database: `tastoria-server migrate` run in this
// process as the command runs, on a folder of SCORES published score files of about BYTES bytes
// each, into an empty database of the bench's own cluster (initdb in a temporary folder,
// PostgreSQL's default durable settings, 127.0.0.1). The goal is 100,000 scores in under 60 s.
// Also the storage the scores take in each store, for 10,000 scores.
//
//   migrate_bench [SCORES] [BYTES]      (defaults: 100000, 10000)
#include "server/commands/server_commands.h"
#include "server/postgres_cluster.h"
#include "server/stores/postgres/postgres_connection.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "server/upload_request.h"
#include "text/private_folder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

using namespace tastoria;
using namespace tastoria::server;
using Clock = std::chrono::steady_clock;

namespace {

// A score file of about `bytes` bytes: score text of letters, three file bytes each.
BuiltScoreFile sampleFile(std::mt19937& random, std::size_t bytes, int index) {
    std::string text = std::to_string(index) + ' ';
    while (text.size() < bytes / 3) {
        text += static_cast<char>('a' + random() % 26);
    }
    return test::scoreFile(text);
}

double mebibytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    int scores = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::size_t bytes = argc > 2 ? static_cast<std::size_t>(std::atol(argv[2])) : 10000;
    PrivateFolder folder;
    std::string data = folder.file("data");
    {
        SqliteScoreStore::Opening opening = SqliteScoreStore::create(data);
        if (!opening.store) {
            std::fprintf(stderr, "migrate_bench: %s\n", opening.error.c_str());
            return 1;
        }
        std::mt19937 random(2026);
        std::vector<NewScore> batch;
        std::size_t fileBytes = 0;
        for (int i = 0; i < scores; ++i) {
            BuiltScoreFile file = sampleFile(random, bytes, i);
            fileBytes += file.bytes.size();
            batch.push_back({test::serverNameOf(file, "score" + std::to_string(i)), file.bytes});
            if (batch.size() == 10000 || i + 1 == scores) {
                opening.store->addAll(batch, ScoreState::Published);
                batch.clear();
            }
        }
        std::printf("data folder: %d scores of %.0f bytes on average, scores.db %.0f MiB\n", scores,
                    static_cast<double>(fileBytes) / scores,
                    mebibytes(static_cast<double>(
                        std::filesystem::file_size(SqliteScoreStore::databasePath(data)))));
    }

    test::PostgresCluster cluster(true);
    std::string url = cluster.error().empty() ? cluster.createDatabase("migrated") : "";
    if (url.empty()) {
        std::fprintf(stderr, "migrate_bench: no database: %s\n", cluster.error().c_str());
        return 1;
    }
    std::ostringstream out;
    std::ostringstream err;
    Clock::time_point start = Clock::now();
    int status = runServerCommand({"migrate", data, "--store", url}, out, err);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "migrate_bench: migrate failed:\n%s%s", out.str().c_str(),
                     err.str().c_str());
        return 1;
    }
    std::printf("migrate of %d scores: %.1f s (%.0f scores/s)\n", scores, seconds,
                scores / seconds);

    std::string error;
    auto connection = PostgresConnection::connect(url, error);
    PostgresConnection::Result size = connection
                                          ? connection->query("SELECT pg_total_relation_size("
                                                              "'tastoria.scores')::bigint")
                                          : PostgresConnection::Result(nullptr);
    if (size.rows() == 1) {
        double total = static_cast<double>(size.integer(0, 0));
        std::printf("database: scores table with its indexes and compressed bytes %.0f MiB, "
                    "%.1f MiB for each 10,000 scores\n",
                    mebibytes(total), mebibytes(total) * 10000.0 / scores);
    }
    return 0;
}
