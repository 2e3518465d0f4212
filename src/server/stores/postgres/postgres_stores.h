#pragma once

#include "server/stores/postgres/postgres_account_store.h"
#include "server/stores/postgres/postgres_counter_store.h"
#include "server/stores/postgres/postgres_release_store.h"
#include "server/stores/postgres/postgres_score_store.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Everything a community's score servers keep in their PostgreSQL database, in the schema
// "tastoria": the scores, the releases of the update page, the online counter's visitors and the
// moderators' accounts of the web pages. The four stores of one process share one pool of
// connections, so a server keeps at most one connection for each request it answers at once,
// whichever store the request needs.
namespace tastoria::server {

struct PostgresStores {
    // All four, or none on failure.
    std::unique_ptr<PostgresScoreStore> scores;
    std::unique_ptr<PostgresReleaseStore> releases;
    std::unique_ptr<PostgresCounterStore> counter;
    std::unique_ptr<PostgresAccountStore> accounts;
    std::string error; // why, for the operator (no password)
    // Cancels the statements the stores run now and ends their use of the database: for a
    // server that stops while requests wait on it.
    std::function<void()> stopStatements;

    // Connects to the database that url names. With create, first makes the schema and its
    // tables where they are missing, and brings the tables of an earlier version up to this one;
    // safe to run again and from several machines at once. Fails with the reason when the
    // database cannot be reached or holds no tables of this version. connections: how many
    // requests may use the stores at once.
    static PostgresStores open(const std::string& url, std::size_t connections, bool create);
};

} // namespace tastoria::server
