/*
 * Turns an operator's store text into opened stores. A URL with one of the PostgreSQL prefixes
 * opens all four stores through PostgresStores. Anything else is a data folder: its SQLite score
 * store is opened first, then the release, counter and account stores beside it. create and open
 * differ only in whether missing folders and tables are made, and openToServe and openLocked add a
 * folder lock that is taken before any table is opened.
 */
#include "server/stores/store_location.h"

#include "server/stores/postgres/postgres_connection.h"
#include "server/stores/postgres/postgres_stores.h"
#include "server/stores/sqlite/sqlite_account_store.h"
#include "server/stores/sqlite/sqlite_counter_store.h"
#include "server/stores/sqlite/sqlite_release_store.h"
#include "server/stores/sqlite/sqlite_score_store.h"
#include "text/file_bytes.h"

namespace tastoria::server {

namespace {

OpenedStore failed(std::string error) {
    OpenedStore store;
    store.error = std::move(error);
    return store;
}

OpenedStore openedDatabase(const std::string& url, std::size_t connections, bool create) {
    PostgresStores stores = PostgresStores::open(url, connections, create);
    // Success is judged by the score store alone.
    if (!stores.scores) {
        return failed(std::move(stores.error));
    }
    OpenedStore store;
    store.store = std::move(stores.scores);
    store.releases = std::move(stores.releases);
    store.counter = std::move(stores.counter);
    store.accounts = std::move(stores.accounts);
    store.stopStatements = std::move(stores.stopStatements);
    return store;
}

// The releases, the visitors and the moderators' accounts of a folder beside its scores, whose
// tables they add where the folder has none yet.
OpenedStore openedFolder(const std::string& folder, SqliteScoreStore::Opening scores) {
    // The score store is opened first, and when it fails the other three are not tried.
    if (!scores.store) {
        return failed(std::move(scores.error));
    }
    SqliteReleaseStore::Opening releases = SqliteReleaseStore::open(folder);
    SqliteCounterStore::Opening counter = SqliteCounterStore::open(folder);
    SqliteAccountStore::Opening accounts = SqliteAccountStore::open(folder);
    if (!releases.store || !counter.store || !accounts.store) {
        // The first error in the order releases, counter, accounts is reported; the stores that
        // did open close as their Openings go out of scope.
        return failed(!releases.error.empty()  ? releases.error
                      : !counter.error.empty() ? counter.error
                                               : accounts.error);
    }
    OpenedStore store;
    store.store = std::move(scores.store);
    store.releases = std::move(releases.store);
    store.counter = std::move(counter.store);
    store.accounts = std::move(accounts.store);
    return store;
}

} // namespace

StoreLocation::StoreLocation(std::string text) : m_text(std::move(text)) {}

bool StoreLocation::isDatabase() const {
    // Only these two prefixes, in lower case, mean a database.
    return m_text.starts_with("postgresql://") || m_text.starts_with("postgres://");
}

std::string StoreLocation::shown() const {
    return isDatabase() ? shownDatabaseUrl(m_text) : m_text;
}

OpenedStore StoreLocation::create() const {
    // Commands other than serving use a single database connection.
    return isDatabase() ? openedDatabase(m_text, 1, true)
                        : openedFolder(m_text, SqliteScoreStore::create(m_text));
}

OpenedStore StoreLocation::open() const {
    return isDatabase() ? openedDatabase(m_text, 1, false)
                        : openedFolder(m_text, SqliteScoreStore::open(m_text));
}

OpenedStore StoreLocation::openToServe(std::size_t requests) const {
    return isDatabase() ? openedDatabase(m_text, requests, false) : openLocked();
}

OpenedStore StoreLocation::openLocked() const {
    if (isDatabase()) {
        return open();
    }
    // A folder without a database is left as it is (no lock file made in it): opening it fails
    // with its own message.
    std::unique_ptr<FolderLock> lock;
    // The lock is taken before open(), so a folder that a server holds is refused before any table
    // is read or made.
    if (fileExists(SqliteScoreStore::databasePath(m_text))) {
        lock = std::make_unique<FolderLock>(m_text);
        if (!lock->held()) {
            return failed(lock->error());
        }
    }
    OpenedStore store = open();
    if (store.store) {
        // The lock is kept only with opened stores; on failure it goes out of scope with this
        // function and is let go.
        store.serveLock = std::move(lock);
    }
    return store;
}

} // namespace tastoria::server
