#include "server/store_location.h"

#include "server/postgres_connection.h"
#include "server/postgres_score_store.h"
#include "server/sqlite_score_store.h"

namespace tastoria::server {

namespace {

template <typename Opening> OpenedStore opened(Opening opening) {
    return OpenedStore{nullptr, std::move(opening.store), std::move(opening.error)};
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
    return isDatabase() ? opened(PostgresScoreStore::create(m_text))
                        : opened(SqliteScoreStore::create(m_text));
}

OpenedStore StoreLocation::open() const {
    return isDatabase() ? opened(PostgresScoreStore::open(m_text))
                        : opened(SqliteScoreStore::open(m_text));
}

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
        return OpenedStore{nullptr, nullptr, lock->error()};
    }
    store.serveLock = std::move(lock);
    return store;
}

} // namespace tastoria::server
