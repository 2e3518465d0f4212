#include "server/sqlite_score_store.h"

#include "base/paths.h"
#include "text/file_bytes.h"

#include <chrono>
#include <sqlite3.h>
#include <unordered_map>

namespace tastoria::server {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 10000;

// Text is GBK, so every text column is a blob: SQLite never takes it for UTF-8.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
    checksum     TEXT PRIMARY KEY,
    name         BLOB NOT NULL,
    author       BLOB NOT NULL,
    category     BLOB NOT NULL,
    file_name    BLOB NOT NULL,
    state        INTEGER NOT NULL CHECK (state IN (0, 1)),
    uploaded_ms  INTEGER NOT NULL,
    published_ms INTEGER,
    bytes        BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_by_file_name ON scores (file_name);
CREATE INDEX IF NOT EXISTS scores_by_state ON scores (state, published_ms, uploaded_ms);
CREATE TABLE IF NOT EXISTS changes (
    id      INTEGER PRIMARY KEY CHECK (id = 1),
    version INTEGER NOT NULL
);
INSERT OR IGNORE INTO changes VALUES (1, 0);
CREATE TRIGGER IF NOT EXISTS scores_inserted AFTER INSERT ON scores
    BEGIN UPDATE changes SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS scores_updated AFTER UPDATE ON scores
    BEGIN UPDATE changes SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS scores_deleted AFTER DELETE ON scores
    BEGIN UPDATE changes SET version = version + 1; END;
PRAGMA user_version = 1;
)sql";

constexpr const char* kScoreColumns = "name, author, category, checksum, state, uploaded_ms";

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int stateValue(ScoreState state) {
    return state == ScoreState::Published ? 1 : 0;
}

// One prepared statement, finalized when it goes; or one that a read connection keeps, reset
// for its next use when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            m_statement = nullptr;
        }
    }
    explicit Statement(sqlite3_stmt* kept) : m_statement(kept), m_kept(true) {}
    ~Statement() {
        if (!m_kept) {
            sqlite3_finalize(m_statement);
        } else if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    void bind(int index, const std::string& bytes) {
        sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
    void bindText(int index, const std::string& text) {
        sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    // The index of a named parameter (":now"), 0 when the statement has none of that name, so
    // that binding it does nothing.
    int parameter(const char* name) const {
        return sqlite3_bind_parameter_index(m_statement, name);
    }
    int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR; }
    std::string bytes(int column) const {
        const void* data = sqlite3_column_blob(m_statement, column);
        int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }

    // A row read with kScoreColumns.
    StoredScore score() const {
        return StoredScore{ServerFileName{bytes(0), bytes(1), bytes(2), bytes(3)},
                           integer(4) == 1 ? ScoreState::Published : ScoreState::Pending,
                           integer(5)};
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_kept = false;
};

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Ends a transaction that was not committed by rolling it back.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db), m_open(execute(db, "BEGIN IMMEDIATE")) {}
    ~Transaction() {
        if (m_open) {
            execute(m_db, "ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool open() const { return m_open; }
    bool commit() {
        m_open = !execute(m_db, "COMMIT");
        return !m_open;
    }

private:
    sqlite3* m_db;
    bool m_open;
};

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Connection connect(const std::string& path, bool create, std::string& error) {
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // FULL: the WAL is synced at every commit, so a stored upload survives a power cut too.
    if (!execute(db.get(), "PRAGMA journal_mode = WAL") ||
        !execute(db.get(), "PRAGMA synchronous = FULL")) {
        error = "cannot use " + path + ": " + sqlite3_errmsg(db.get());
        return nullptr;
    }
    return db;
}

// The download lookup, on the file-name index by name: planned on the state index, which the
// planner may prefer, it would read every published score's row for one download.
constexpr const char* kPublishedBytesSql =
    "SELECT bytes FROM scores INDEXED BY scores_by_file_name WHERE file_name = ? AND state = 1";

// The page cache of one read connection: the system's file cache holds the rest, and the
// server's memory stays small however many scores it serves.
constexpr const char* kReaderSettings = "PRAGMA cache_size = -1024; PRAGMA query_only = 1";
// Read connections kept for reuse; one borrowed beyond them is closed when given back.
constexpr std::size_t kIdleReaderLimit = 16;

int schemaVersion(sqlite3* db) {
    Statement query(db, "PRAGMA user_version");
    return query.step() == SQLITE_ROW ? static_cast<int>(query.integer(0)) : -1;
}

} // namespace

struct SqliteScoreStore::Reader {
    Connection db;
    std::unordered_map<std::string, sqlite3_stmt*> statements;

    ~Reader() {
        for (const auto& [sql, statement] : statements) {
            sqlite3_finalize(statement);
        }
    }
    // The connection's kept statement for sql, prepared on first use; null when it cannot be.
    sqlite3_stmt* prepared(const std::string& sql) {
        auto kept = statements.find(sql);
        if (kept != statements.end()) {
            return kept->second;
        }
        sqlite3_stmt* statement = nullptr;
        if (!db || sqlite3_prepare_v3(db.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr) != SQLITE_OK) {
            return nullptr;
        }
        statements.emplace(sql, statement);
        return statement;
    }
};

class SqliteScoreStore::ReaderLease {
public:
    ReaderLease(SqliteScoreStore& store, std::unique_ptr<Reader> reader)
        : m_store(store), m_reader(std::move(reader)) {}
    ~ReaderLease() { m_store.giveBack(std::move(m_reader)); }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;

    // A statement of the borrowed connection, ready to bind.
    Statement statement(const std::string& sql) { return Statement(m_reader->prepared(sql)); }

private:
    SqliteScoreStore& m_store;
    std::unique_ptr<Reader> m_reader;
};

SqliteScoreStore::ReaderLease SqliteScoreStore::borrowReader() {
    {
        std::lock_guard lock(m_readersMutex);
        if (!m_idleReaders.empty()) {
            std::unique_ptr<Reader> reader = std::move(m_idleReaders.back());
            m_idleReaders.pop_back();
            return ReaderLease(*this, std::move(reader));
        }
    }
    // A connection that cannot be opened prepares no statement, so its reads find nothing.
    auto reader = std::make_unique<Reader>();
    std::string error;
    reader->db = connect(m_path, false, error);
    if (reader->db) {
        execute(reader->db.get(), kReaderSettings);
    }
    return ReaderLease(*this, std::move(reader));
}

void SqliteScoreStore::giveBack(std::unique_ptr<Reader> reader) {
    if (!reader || !reader->db) {
        return;
    }
    std::lock_guard lock(m_readersMutex);
    if (m_idleReaders.size() < kIdleReaderLimit) {
        m_idleReaders.push_back(std::move(reader));
    }
}

std::string_view SqliteScoreStore::publishedBytesQuery() {
    return kPublishedBytesSql;
}

std::string SqliteScoreStore::databasePath(const std::string& dataFolder) {
    return dataFolder + "/scores.db";
}

SqliteScoreStore::Opening SqliteScoreStore::create(const std::string& dataFolder) {
    if (!ensureDirectory(dataFolder)) {
        return {nullptr, "cannot create the folder " + dataFolder};
    }
    return openFolder(dataFolder, true);
}

SqliteScoreStore::Opening SqliteScoreStore::open(const std::string& dataFolder) {
    if (!fileExists(databasePath(dataFolder))) {
        return {nullptr, dataFolder + " holds no score server data (make it with init first)"};
    }
    return openFolder(dataFolder, false);
}

SqliteScoreStore::Opening SqliteScoreStore::openFolder(const std::string& dataFolder, bool create) {
    std::string path = databasePath(dataFolder);
    std::string error;
    Connection writer = connect(path, create, error);
    if (!writer) {
        return {nullptr, error};
    }
    if (create && !execute(writer.get(), kSchema)) {
        return {nullptr, "cannot set up " + path + ": " + sqlite3_errmsg(writer.get())};
    }
    if (schemaVersion(writer.get()) != kSchemaVersion) {
        return {nullptr, path + " is not a score server database of this version"};
    }
    return {std::unique_ptr<SqliteScoreStore>(new SqliteScoreStore(path, writer.release())), {}};
}

SqliteScoreStore::SqliteScoreStore(std::string path, sqlite3* writer)
    : m_path(std::move(path)), m_writer(writer) {}

SqliteScoreStore::~SqliteScoreStore() {
    m_idleReaders.clear();
    sqlite3_close_v2(m_writer);
}

AddResult SqliteScoreStore::add(const ServerFileName& fileName, const std::string& bytes,
                                ScoreState state) {
    std::lock_guard lock(m_writerMutex);
    return insert(NewScore{fileName, bytes}, state);
}

std::vector<AddResult> SqliteScoreStore::addAll(const std::vector<NewScore>& scores,
                                                ScoreState state) {
    std::lock_guard lock(m_writerMutex);
    std::vector<AddResult> results(scores.size(), AddResult::Failed);
    Transaction transaction(m_writer);
    if (!transaction.open()) {
        return results;
    }
    for (std::size_t i = 0; i < scores.size(); ++i) {
        results[i] = insert(scores[i], state);
        if (results[i] == AddResult::Failed) {
            return std::vector<AddResult>(scores.size(), AddResult::Failed);
        }
    }
    if (!transaction.commit()) {
        return std::vector<AddResult>(scores.size(), AddResult::Failed);
    }
    return results;
}

AddResult SqliteScoreStore::insert(const NewScore& score, ScoreState state) {
    Statement statement(m_writer,
                        "INSERT INTO scores (checksum, name, author, category, file_name, state, "
                        "uploaded_ms, published_ms, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT (checksum) DO NOTHING");
    const ServerFileName& fileName = score.fileName;
    std::int64_t now = nowMs();
    statement.bindText(1, fileName.checksum);
    statement.bind(2, fileName.name);
    statement.bind(3, fileName.author);
    statement.bind(4, fileName.category);
    std::string joined = joinServerFileName(fileName);
    statement.bind(5, joined);
    statement.bind(6, std::int64_t{stateValue(state)});
    statement.bind(7, now);
    if (state == ScoreState::Published) {
        statement.bind(8, now);
    }
    statement.bind(9, score.bytes);
    if (statement.step() != SQLITE_DONE) {
        return AddResult::Failed;
    }
    return sqlite3_changes(m_writer) == 1 ? AddResult::Added : AddResult::Duplicate;
}

std::vector<std::string> SqliteScoreStore::fileNames(ScoreState state) {
    ReaderLease reader = borrowReader();
    Statement query = reader.statement(state == ScoreState::Published
                                           ? "SELECT file_name FROM scores WHERE state = 1 "
                                             "ORDER BY published_ms DESC, rowid DESC"
                                           : "SELECT file_name FROM scores WHERE state = 0 "
                                             "ORDER BY uploaded_ms DESC, rowid DESC");
    std::vector<std::string> names;
    while (query.step() == SQLITE_ROW) {
        names.push_back(query.bytes(0));
    }
    return names;
}

std::vector<StoredScore> SqliteScoreStore::scores(ScoreState state) {
    ReaderLease reader = borrowReader();
    std::string sql = std::string("SELECT ") + kScoreColumns + " FROM scores WHERE state = ? " +
                      (state == ScoreState::Published ? "ORDER BY published_ms DESC, rowid DESC"
                                                      : "ORDER BY uploaded_ms DESC, rowid DESC");
    Statement query = reader.statement(sql);
    query.bind(1, std::int64_t{stateValue(state)});
    std::vector<StoredScore> found;
    while (query.step() == SQLITE_ROW) {
        found.push_back(query.score());
    }
    return found;
}

std::optional<std::string> SqliteScoreStore::publishedBytes(const std::string& fileName) {
    ReaderLease reader = borrowReader();
    Statement query = reader.statement(kPublishedBytesSql);
    query.bind(1, fileName);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.bytes(0);
}

std::optional<StoredScore> SqliteScoreStore::findScore(sqlite3* db, const std::string& checksum) {
    std::string sql = std::string("SELECT ") + kScoreColumns + " FROM scores WHERE checksum = ?";
    Statement query(db, sql.c_str());
    query.bindText(1, checksum);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.score();
}

std::optional<StoredScore> SqliteScoreStore::changeScore(const std::string& checksum,
                                                         const char* statement, bool pendingOnly) {
    std::lock_guard lock(m_writerMutex);
    Transaction transaction(m_writer);
    if (!transaction.open()) {
        return std::nullopt;
    }
    std::optional<StoredScore> found = findScore(m_writer, checksum);
    if (!found || (pendingOnly && found->state != ScoreState::Pending)) {
        return std::nullopt;
    }
    Statement change(m_writer, statement);
    change.bind(change.parameter(":now"), nowMs());
    change.bindText(change.parameter(":checksum"), checksum);
    if (change.step() != SQLITE_DONE || !transaction.commit()) {
        return std::nullopt;
    }
    return found;
}

std::optional<StoredScore> SqliteScoreStore::approve(const std::string& checksum) {
    return changeScore(
        checksum, "UPDATE scores SET state = 1, published_ms = :now WHERE checksum = :checksum",
        true);
}

std::optional<StoredScore> SqliteScoreStore::reject(const std::string& checksum) {
    return changeScore(checksum, "DELETE FROM scores WHERE checksum = :checksum", true);
}

std::optional<StoredScore> SqliteScoreStore::remove(const std::string& checksum) {
    return changeScore(checksum, "DELETE FROM scores WHERE checksum = :checksum", false);
}

std::int64_t SqliteScoreStore::version() {
    ReaderLease reader = borrowReader();
    Statement query = reader.statement("SELECT version FROM changes WHERE id = 1");
    return query.step() == SQLITE_ROW ? query.integer(0) : -1;
}

} // namespace tastoria::server
