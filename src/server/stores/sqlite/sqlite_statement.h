#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// What the server's SQLite stores share: connections set up alike, prepared statements and
// transactions that end themselves.
namespace tastoria::server {

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens the database at path (created when create is true) in WAL mode with a busy time-out,
// synced at every commit: FULL, so a stored row survives a power cut, or NORMAL where a lost
// last moment does not matter. Nothing, with error set for the operator (UTF-8), on failure.
SqliteConnection openSqliteConnection(const std::string& path, bool create, bool fullSync,
                                      std::string& error);

bool executeSql(sqlite3* db, const char* sql);

// A connection to the database of a data folder that "tastoria-server init" has made, for a
// store that keeps its own tables in it: schema (statements that make them when missing) has
// run. Nothing, with error set, for any other folder or when the tables cannot be made.
SqliteConnection openServerTables(const std::string& dataFolder, bool fullSync, const char* schema,
                                  std::string& error);

// One prepared statement, finalized when it goes; or one that a connection keeps prepared,
// reset for its next use when it goes. Text is bound as blobs (GBK is not UTF-8) unless bound
// with bindText.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    // A statement the connection keeps (may be null: it then finds nothing).
    explicit SqliteStatement(sqlite3_stmt* kept) : m_statement(kept), m_kept(true) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    void bind(int index, const std::string& bytes);
    void bindText(int index, const std::string& text);
    void bind(int index, std::int64_t value);
    // The index of a named parameter (":now"), 0 when the statement has none of that name, so
    // that binding it does nothing.
    int parameter(const char* name) const;
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    std::string bytes(int column) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_kept = false;
};

// A transaction begun at once (BEGIN IMMEDIATE) and rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool open() const { return m_open; }
    bool commit();

private:
    sqlite3* m_db;
    bool m_open;
};

} // namespace tastoria::server
