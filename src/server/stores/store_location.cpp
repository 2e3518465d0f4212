#include "server/stores/store_location.h"

#include "server/stores/postgres/postgres_connection.h"
#include "server/stores/postgres/postgres_stores.h"
#include "server/stores/sqlite/sqlite_counter_store.h"
#include "server/stores/sqlite/sqlite_release_store.h"
#include "server/stores/sqlite/sqlite_score_store.h"

namespace tastoria::server {

namespace {

OpenedStore failed(std::string error) {
    OpenedStore store;
    store.error = std::move(error);
    return store;
}

OpenedStore openedDatabase(const std::string& url, std::size_t connections, bool create) {
    PostgresStores stores = PostgresStores::open(url, connections, create);
    if (!stores.scores) {
        return failed(std::move(stores.error));
    }
    OpenedStore store;
    store.store = std::move(stores.scores);
    store.releases = std::move(stores.releases);
    store.counter = std::move(stores.counter);
    return store;
}

// The releases and the visitors of a folder beside its scores, whose tables they add where the
// folder has none yet.
OpenedStore openedFolder(const std::string& folder, SqliteScoreStore::Opening scores) {
    if (!scores.store) {
        return failed(std::move(scores.error));
    }
    SqliteReleaseStore::Opening releases = SqliteReleaseStore::open(folder);
    SqliteCounterStore::Opening counter = SqliteCounterStore::open(folder);
    if (!releases.store || !counter.store) {
        return failed(releases.error.empty() ? counter.error : releases.error);
    }
    OpenedStore store;
    store.store = std::move(scores.store);
    store.releases = std::move(releases.store);
    store.counter = std::move(counter.store);
    return store;
}

} // namespace

StoreLocation::StoreLocation(std::string text) : m_text(std::move(text)) {}

bool StoreLocation::isDatabase() const {
    return m_text.starts_with("postgresql://") || m_text.starts_with("postgres://");
}

std::string StoreLocation::shown() const {
    return isDatabase() ? shownDatabaseUrl(m_text) : m_text;
}

OpenedStore StoreLocation::create() const {
    return isDatabase() ? openedDatabase(m_text, 1, true)
                        : openedFolder(m_text, SqliteScoreStore::create(m_text));
}

OpenedStore StoreLocation::open() const {
    return isDatabase() ? openedDatabase(m_text, 1, false)
                        : openedFolder(m_text, SqliteScoreStore::open(m_text));
}

OpenedStore StoreLocation::openToServe(std::size_t requests) const {
    if (isDatabase()) {
        return openedDatabase(m_text, requests, false);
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
    return store;
}

} // namespace tastoria::server
