/*
 * Keeps the online counter's visitors as rows of an id and a last-seen time, with every method
 * holding the one mutex so the shared connection runs one statement sequence at a time. addVisitor
 * takes only ids not yet stored, markSeen moves a known id's time forward and returns the old one,
 * countSince and visitors read by time, forgetBefore prunes old rows, and restoreVisitors merges a
 * saved list into the table.
 */
#include "server/stores/sqlite/sqlite_counter_store.h"

#include <sqlite3.h>

namespace tastoria::server {
namespace {

// The time index serves the range reads and deletes on last_seen_ms in countSince, visitors and
// forgetBefore; the id alone is the key, so a table without rowids needs no second key.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS visitors (
    id           TEXT PRIMARY KEY,
    last_seen_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS visitors_by_time ON visitors (last_seen_ms);
)sql";

} // namespace

SqliteCounterStore::Opening SqliteCounterStore::open(const std::string& dataFolder) {
    std::string error;
    SqliteConnection db = openServerTables(dataFolder, false, kSchema, error);
    if (!db) {
        return {nullptr, error};
    }
    return {std::unique_ptr<SqliteCounterStore>(new SqliteCounterStore(std::move(db))), {}};
}

StoreAnswer<bool> SqliteCounterStore::addVisitor(const std::string& id, std::int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement insert(m_db.get(), "INSERT INTO visitors (id, last_seen_ms) VALUES (?, ?) "
                                       "ON CONFLICT (id) DO NOTHING");
    insert.bindText(1, id);
    insert.bind(2, nowMs);
    if (insert.step() != SQLITE_DONE) {
        return StoreAnswer<bool>::failed();
    }
    // With DO NOTHING, sqlite3_changes is 1 for a new id and 0 for one already stored, so true
    // means a new visitor; the lock is still held, so no other statement on this connection has
    // changed that count in between.
    return {sqlite3_changes(m_db.get()) == 1};
}

StoreAnswer<std::optional<std::int64_t>> SqliteCounterStore::markSeen(const std::string& id,
                                                                      std::int64_t nowMs) {
    using Answer = StoreAnswer<std::optional<std::int64_t>>;
    std::lock_guard lock(m_mutex);
    // The read and the update run in one transaction so the time returned is the one replaced;
    // e.g. a row at 1000 marked at 5000 answers 1000 and then holds 5000.
    SqliteTransaction transaction(m_db.get());
    if (!transaction.open()) {
        return Answer::failed();
    }
    SqliteStatement before(m_db.get(), "SELECT last_seen_ms FROM visitors WHERE id = ?");
    before.bindText(1, id);
    const int found = before.step();
    // An unknown id answers nullopt without any update, so markSeen never adds a visitor.
    if (found == SQLITE_DONE) {
        return {std::nullopt};
    }
    if (found != SQLITE_ROW) {
        return Answer::failed();
    }
    const std::int64_t lastSeenMs = before.integer(0);
    SqliteStatement seen(m_db.get(), "UPDATE visitors SET last_seen_ms = ? WHERE id = ?");
    seen.bind(1, nowMs);
    seen.bindText(2, id);
    if (seen.step() != SQLITE_DONE || !transaction.commit()) {
        return Answer::failed();
    }
    return {lastSeenMs};
}

StoreAnswer<std::int64_t> SqliteCounterStore::countSince(std::int64_t sinceMs) {
    std::lock_guard lock(m_mutex);
    // The bound is inclusive: with sinceMs 1000 a visitor last seen at exactly 1000 is counted.
    SqliteStatement count(m_db.get(), "SELECT COUNT(*) FROM visitors WHERE last_seen_ms >= ?");
    count.bind(1, sinceMs);
    if (count.step() != SQLITE_ROW) {
        return StoreAnswer<std::int64_t>::failed();
    }
    return {count.integer(0)};
}

void SqliteCounterStore::forgetBefore(std::int64_t beforeMs) {
    std::lock_guard lock(m_mutex);
    // The bound is strict, so a row at exactly beforeMs stays; the step's result is ignored, and a
    // failed delete only leaves old rows in place.
    SqliteStatement forget(m_db.get(), "DELETE FROM visitors WHERE last_seen_ms < ?");
    forget.bind(1, beforeMs);
    forget.step();
}

StoreAnswer<std::vector<Visitor>> SqliteCounterStore::visitors(std::int64_t sinceMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement query(m_db.get(),
                          "SELECT id, last_seen_ms FROM visitors WHERE last_seen_ms >= ?");
    query.bind(1, sinceMs);
    StoreAnswer<std::vector<Visitor>> found;
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) {
        found.value.push_back({query.bytes(0), query.integer(1)});
    }
    // An error partway through answers failed, dropping the rows already read.
    return step == SQLITE_DONE ? found : StoreAnswer<std::vector<Visitor>>::failed();
}

bool SqliteCounterStore::restoreVisitors(const std::vector<Visitor>& visitors) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_db.get());
    if (!transaction.open()) {
        return false;
    }
    for (const Visitor& visitor : visitors) {
        // A restored id already present keeps the later of its two times; e.g. stored 5000 and
        // restored 3000 stays 5000, while stored 3000 and restored 5000 becomes 5000.
        SqliteStatement insert(m_db.get(), "INSERT INTO visitors (id, last_seen_ms) VALUES (?, ?) "
                                           "ON CONFLICT (id) DO UPDATE SET last_seen_ms = "
                                           "max(last_seen_ms, excluded.last_seen_ms)");
        insert.bindText(1, visitor.id);
        insert.bind(2, visitor.lastSeenMs);
        // One failed insert answers false before the commit, so the batch is not committed.
        if (insert.step() != SQLITE_DONE) {
            return false;
        }
    }
    return transaction.commit();
}

} // namespace tastoria::server
