/*
 * Wraps the SQLite C API for the server's stores: connections set up with a busy time-out, WAL and
 * a sync level, prepared statements, and write transactions. Statements and transactions end
 * themselves in their destructors, so a caller that returns early leaves none pending or open.
 */
#include "server/stores/sqlite/sqlite_statement.h"

#include "server/stores/sqlite/sqlite_score_store.h"
#include "text/file_bytes.h"

#include <sqlite3.h>

namespace tastoria::server {
namespace {

// Ten seconds of waiting on a database that another connection or process has locked, before a
// call fails as busy.
constexpr int kBusyTimeoutMs = 10000;

} // namespace

void SqliteCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

bool executeSql(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteConnection openSqliteConnection(const std::string& path, bool create, bool fullSync,
                                      std::string& error) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so one connection must never be
    // used by two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Wrapped before rc is checked: SQLite may hand back a handle even when opening fails, and the
    // wrapper closes it on every return.
    SqliteConnection db(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (!executeSql(db.get(), "PRAGMA journal_mode = WAL") ||
        !executeSql(db.get(),
                    fullSync ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL")) {
        error = "cannot use " + path + ": " + sqlite3_errmsg(db.get());
        return nullptr;
    }
    return db;
}

SqliteConnection openServerTables(const std::string& dataFolder, bool fullSync, const char* schema,
                                  std::string& error) {
    const std::string path = SqliteScoreStore::databasePath(dataFolder);
    if (!fileExists(path)) {
        error = dataFolder + " holds no score server data (make it with init first)";
        return nullptr;
    }
    SqliteConnection db = openSqliteConnection(path, false, fullSync, error);
    if (db && !executeSql(db.get(), schema)) {
        error = "cannot set up " + path + ": " + sqlite3_errmsg(db.get());
        return nullptr;
    }
    return db;
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    // -1 reads sql up to its terminating zero. A failed prepare leaves a null statement, so ok()
    // is false and step() answers SQLITE_ERROR.
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    // A kept statement is reset and its bindings cleared instead of finalized, so the connection
    // can run it again without stale parameters.
    if (!m_kept) {
        sqlite3_finalize(m_statement);
    } else if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

void SqliteStatement::bind(int index, const std::string& bytes) {
    // SQLITE_STATIC binds the string's own buffer without copying it, so the string must outlive
    // every step of the statement.
    sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

void SqliteStatement::bindText(int index, const std::string& text) {
    sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void SqliteStatement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
}

int SqliteStatement::parameter(const char* name) const {
    return sqlite3_bind_parameter_index(m_statement, name);
}

int SqliteStatement::step() {
    return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR;
}

std::string SqliteStatement::bytes(int column) const {
    const void* data = sqlite3_column_blob(m_statement, column);
    int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(sqlite3* db)
    : m_db(db), m_open(executeSql(db, "BEGIN IMMEDIATE")) {}

SqliteTransaction::~SqliteTransaction() {
    if (m_open) {
        executeSql(m_db, "ROLLBACK");
    }
}

bool SqliteTransaction::commit() {
    // A failed COMMIT leaves m_open true, so the destructor still rolls the transaction back.
    m_open = !executeSql(m_db, "COMMIT");
    return !m_open;
}

} // namespace tastoria::server
