#pragma once

#include "server/stores/postgres/postgres_counter_store.h"
#include "server/stores/postgres/postgres_release_store.h"
#include "server/stores/postgres/postgres_score_store.h"

#include <cstddef>
#include <memory>
#include <string>

// Everything a community's score servers keep in their PostgreSQL database, in the schema
// "tastoria": the scores, the releases of the update page and the online counter's visitors. The
// three stores of one process share one pool of connections, so a server keeps at most one
// connection for each request it answers at once, whichever store the request needs.
namespace tastoria::server {

struct PostgresStores {
    // All three, or none on failure.
    std::unique_ptr<PostgresScoreStore> scores;
    std::unique_ptr<PostgresReleaseStore> releases;
    std::unique_ptr<PostgresCounterStore> counter;
    std::string error; // why, for the operator (no password)

    // Connects to the database that url names. With create, first makes the schema and its
    // tables where they are missing, and brings the tables of an earlier version up to this one;
    // safe to run again and from several machines at once. Fails with the reason when the
    // database cannot be reached or holds no tables of this version. connections: how many
    // requests may use the stores at once.
    static PostgresStores open(const std::string& url, std::size_t connections, bool create);
};

} // namespace tastoria::server
