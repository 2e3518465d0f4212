/*
 * Keeps the online counter's visitor ids and last-seen times in a visitors table of the folder's
 * database, reached through one connection guarded by m_mutex. open adds the table and its time
 * index when they are missing. addVisitor inserts a new id, seenAndCount refreshes a known id and
 * counts recent visitors in one transaction, and forgetBefore deletes the rows older than a
 * cutoff.
 */
#include "server/sqlite_counter_store.h"

#include <sqlite3.h>

namespace tastoria::server {
namespace {

// The visitors_by_time index on last_seen_ms serves both the count since a time and the deletion
// of old rows.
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

// A plain INSERT with no conflict clause: an id already stored breaks the primary key, the step
// does not reach SQLITE_DONE, and the answer is false rather than a second row.
bool SqliteCounterStore::addVisitor(const std::string& id, std::int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement insert(m_db.get(), "INSERT INTO visitors (id, last_seen_ms) VALUES (?, ?)");
    insert.bindText(1, id);
    insert.bind(2, nowMs);
    return insert.step() == SQLITE_DONE;
}

// The update and the count run in one transaction, so the count already includes this visitor's
// new time: with nowMs 1000 and sinceMs 700, the visitor is counted even if it was last seen at
// 500.
std::optional<std::int64_t>
SqliteCounterStore::seenAndCount(const std::string& id, std::int64_t nowMs, std::int64_t sinceMs) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_db.get());
    if (!transaction.open()) {
        return std::nullopt;
    }
    SqliteStatement seen(m_db.get(), "UPDATE visitors SET last_seen_ms = ? WHERE id = ?");
    seen.bind(1, nowMs);
    seen.bindText(2, id);
    // An UPDATE of an unknown id still ends in SQLITE_DONE, so only sqlite3_changes being 1 shows
    // that the id was known; otherwise nothing is returned.
    if (seen.step() != SQLITE_DONE || sqlite3_changes(m_db.get()) != 1) {
        return std::nullopt;
    }
    SqliteStatement count(m_db.get(), "SELECT COUNT(*) FROM visitors WHERE last_seen_ms >= ?");
    count.bind(1, sinceMs);
    if (count.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    const std::int64_t visitors = count.integer(0);
    if (!transaction.commit()) {
        return std::nullopt;
    }
    return visitors;
}

// The step's result is ignored, so on failure the old rows stay until a later call.
void SqliteCounterStore::forgetBefore(std::int64_t beforeMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement forget(m_db.get(), "DELETE FROM visitors WHERE last_seen_ms < ?");
    forget.bind(1, beforeMs);
    forget.step();
}

} // namespace tastoria::server
