/*
 * A StoreLocation is the text that names a score store, either a postgres URL or a data folder
 * path, and each method picks the backend by that text's prefix. openToServe also prepares a
 * folder for serving: it opens the score store, takes the folder's lock, and opens the release and
 * counter stores of the same folder. The lock travels in OpenedStore as serveLock, so it lasts as
 * long as that result.
 */
#include "server/store_location.h"

#include "server/postgres_connection.h"
#include "server/postgres_score_store.h"
#include "server/sqlite_counter_store.h"
#include "server/sqlite_release_store.h"
#include "server/sqlite_score_store.h"

namespace tastoria::server {

namespace {

// The Opening types of both backends have members named store and error, so one template turns
// either kind into an OpenedStore.
template <typename Opening> OpenedStore opened(Opening opening) {
    OpenedStore store;
    store.store = std::move(opening.store);
    store.error = std::move(opening.error);
    return store;
}

OpenedStore failed(std::string error) {
    OpenedStore store;
    store.error = std::move(error);
    return store;
}

} // namespace

StoreLocation::StoreLocation(std::string text) : m_text(std::move(text)) {}

// Only these two prefixes mark a database; any other text is taken as a folder path.
bool StoreLocation::isDatabase() const {
    return m_text.starts_with("postgresql://") || m_text.starts_with("postgres://");
}

std::string StoreLocation::shown() const {
    return isDatabase() ? shownDatabaseUrl(m_text) : m_text;
}

OpenedStore StoreLocation::create() const {
    return isDatabase() ? opened(PostgresScoreStore::create(m_text))
                        : opened(SqliteScoreStore::create(m_text));
}

OpenedStore StoreLocation::open() const {
    return isDatabase() ? opened(PostgresScoreStore::open(m_text))
                        : opened(SqliteScoreStore::open(m_text));
}

// Only the postgres store uses requests. For a folder, the score store is opened before the lock;
// when the lock is not held, the store already opened is dropped and only the lock's error is
// returned.
OpenedStore StoreLocation::openToServe(std::size_t requests) const {
    if (isDatabase()) {
        return opened(PostgresScoreStore::open(m_text, requests));
    }
    OpenedStore store = open();
    if (!store.store) {
        return store;
    }
    auto lock = std::make_unique<FolderLock>(m_text);
    if (!lock->held()) {
        return failed(lock->error());
    }
    store.serveLock = std::move(lock);
    SqliteReleaseStore::Opening releases = SqliteReleaseStore::open(m_text);
    SqliteCounterStore::Opening counter = SqliteCounterStore::open(m_text);
    if (!releases.store || !counter.store) {
        // Each successful open returns an empty error, so the joined text holds only the messages
        // of the stores that failed.
        return failed(releases.error + counter.error);
    }
    store.releases = std::move(releases.store);
    store.counter = std::move(counter.store);
    return store;
}

} // namespace tastoria::server
