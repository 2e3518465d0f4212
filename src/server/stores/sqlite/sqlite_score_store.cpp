/*
 * Keeps the scores of one data folder in scores.db. Every change goes through one writer
 * connection under m_writerMutex, while reads borrow read-only connections from a small pool. A
 * ReaderLease hands the connection back when it is destroyed, and each pooled connection keeps its
 * prepared statements for reuse. Triggers raise a single change counter on every insert, update
 * and delete of a score, which version reads. records pages through every row by rowid, and
 * restore inserts such records again.
 */
#include "server/stores/sqlite/sqlite_score_store.h"

#include "base/paths.h"
#include "server/stores/sqlite/sqlite_statement.h"
#include "server/stores/system_time.h"
#include "text/file_bytes.h"

#include <sqlite3.h>
#include <unordered_map>

namespace tastoria::server {

namespace {

// This must equal the user_version that kSchema sets at its end; openFolder refuses a database
// with any other value.
constexpr int kSchemaVersion = 1;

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

// The order here is the one scoreOf reads: the four name parts by index 0 to 3, then state, then
// upload time.
constexpr const char* kScoreColumns = "name, author, category, checksum, state, uploaded_ms";

// Any state other than Published is stored as 0, matching the CHECK that allows only 0 and 1.
int stateValue(ScoreState state) {
    return state == ScoreState::Published ? 1 : 0;
}

// A row read with kScoreColumns.
StoredScore scoreOf(const SqliteStatement& row) {
    return StoredScore{ServerFileName{row.bytes(0), row.bytes(1), row.bytes(2), row.bytes(3)},
                       row.integer(4) == 1 ? ScoreState::Published : ScoreState::Pending,
                       row.integer(5)};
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
    SqliteStatement query(db, "PRAGMA user_version");
    return query.step() == SQLITE_ROW ? static_cast<int>(query.integer(0)) : -1;
}

} // namespace

// One pooled read connection with its statements, keyed by their exact SQL text.
struct SqliteScoreStore::Reader {
    SqliteConnection db;
    std::unordered_map<std::string, sqlite3_stmt*> statements;

    // The destructor body runs before the db member is destroyed, so every statement is finalized
    // while its connection is still open.
    ~Reader() {
        for (const auto& [sql, statement] : statements) {
            sqlite3_finalize(statement);
        }
    }
    // The connection's kept statement for sql, prepared on first use; null when it cannot be.
    sqlite3_stmt* prepared(const std::string& sql) {
        // The key is the whole SQL string, so two queries that differ only in their ORDER BY are
        // kept as two statements.
        auto kept = statements.find(sql);
        if (kept != statements.end()) {
            return kept->second;
        }
        sqlite3_stmt* statement = nullptr;
        // A reader without a connection answers null here, and the reads built on it then find no
        // rows.
        if (!db || sqlite3_prepare_v3(db.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr) != SQLITE_OK) {
            return nullptr;
        }
        statements.emplace(sql, statement);
        return statement;
    }
};

// Returns its connection to the pool when it is destroyed. Copies are deleted and no move is
// declared, so borrowReader can only return one as a prvalue, which C++17 elides.
class SqliteScoreStore::ReaderLease {
public:
    ReaderLease(SqliteScoreStore& store, std::unique_ptr<Reader> reader)
        : m_store(store), m_reader(std::move(reader)) {}
    ~ReaderLease() { m_store.giveBack(std::move(m_reader)); }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;

    // A statement of the borrowed connection, ready to bind.
    SqliteStatement statement(const std::string& sql) {
        return SqliteStatement(m_reader->prepared(sql));
    }

private:
    SqliteScoreStore& m_store;
    std::unique_ptr<Reader> m_reader;
};

SqliteScoreStore::ReaderLease SqliteScoreStore::borrowReader() {
    {
        std::lock_guard lock(m_readersMutex);
        // The most recently returned reader is reused first.
        if (!m_idleReaders.empty()) {
            std::unique_ptr<Reader> reader = std::move(m_idleReaders.back());
            m_idleReaders.pop_back();
            return ReaderLease(*this, std::move(reader));
        }
    }
    // A connection that cannot be opened prepares no statement, so its reads find nothing.
    auto reader = std::make_unique<Reader>();
    std::string error;
    reader->db = openSqliteConnection(m_path, false, true, error);
    if (reader->db) {
        executeSql(reader->db.get(), kReaderSettings);
    }
    return ReaderLease(*this, std::move(reader));
}

void SqliteScoreStore::giveBack(std::unique_ptr<Reader> reader) {
    // A reader whose connection failed to open is not pooled; it is destroyed here.
    if (!reader || !reader->db) {
        return;
    }
    std::lock_guard lock(m_readersMutex);
    // Beyond the limit the reader is destroyed when this call returns, closing its connection: if
    // 20 reads run at once, 4 of their connections are closed on return.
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

// Unlike open, this makes the folder and the file; every statement in kSchema is IF NOT EXISTS or
// INSERT OR IGNORE, so running it on an existing database leaves the data as it is.
SqliteScoreStore::Opening SqliteScoreStore::create(const std::string& dataFolder) {
    if (!ensureDirectory(dataFolder)) {
        return {nullptr, "cannot create the folder " + dataFolder};
    }
    return openFolder(dataFolder, true);
}

SqliteScoreStore::Opening SqliteScoreStore::open(const std::string& dataFolder) {
    // open never creates a database; a folder without scores.db is refused before any connection
    // is made.
    if (!fileExists(databasePath(dataFolder))) {
        return {nullptr, dataFolder + " holds no score server data (make it with init first)"};
    }
    return openFolder(dataFolder, false);
}

SqliteScoreStore::Opening SqliteScoreStore::openFolder(const std::string& dataFolder, bool create) {
    std::string path = databasePath(dataFolder);
    std::string error;
    SqliteConnection writer = openSqliteConnection(path, create, true, error);
    if (!writer) {
        return {nullptr, error};
    }
    // The schema runs only when creating, so a database opened later must already carry the
    // expected user_version.
    if (create && !executeSql(writer.get(), kSchema)) {
        return {nullptr, "cannot set up " + path + ": " + sqlite3_errmsg(writer.get())};
    }
    if (schemaVersion(writer.get()) != kSchemaVersion) {
        return {nullptr, path + " is not a score server database of this version"};
    }
    // release() hands the raw writer to the store, which closes it in its destructor.
    return {std::unique_ptr<SqliteScoreStore>(new SqliteScoreStore(path, writer.release())), {}};
}

SqliteScoreStore::SqliteScoreStore(std::string path, sqlite3* writer)
    : m_path(std::move(path)), m_writer(writer) {}

SqliteScoreStore::~SqliteScoreStore() {
    // The idle readers are closed before the writer; sqlite3_close_v2 would defer closing the
    // writer while any of its statements were still unfinalized.
    m_idleReaders.clear();
    sqlite3_close_v2(m_writer);
}

AddResult SqliteScoreStore::add(const ServerFileName& fileName, const std::string& bytes,
                                ScoreState state) {
    // insert and insertRecord expect the writer mutex to be held, as here.
    std::lock_guard lock(m_writerMutex);
    return insert(NewScore{fileName, bytes}, state);
}

std::vector<AddResult> SqliteScoreStore::addAll(const std::vector<NewScore>& scores,
                                                ScoreState state) {
    std::lock_guard lock(m_writerMutex);
    // Every entry starts as Failed, so an early return reports the whole batch as failed.
    std::vector<AddResult> results(scores.size(), AddResult::Failed);
    SqliteTransaction transaction(m_writer);
    if (!transaction.open()) {
        return results;
    }
    for (std::size_t i = 0; i < scores.size(); ++i) {
        results[i] = insert(scores[i], state);
        // A duplicate does not stop the batch: scores A, A, B give Added, Duplicate, Added. Any
        // real failure returns before the commit and reports every entry as Failed, including
        // those already inserted.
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
    // A score published directly gets the same upload and publish time; a pending one has no
    // publish time.
    std::int64_t now = systemMs();
    return insertRecord(ScoreRecord{
        score.fileName, state, now,
        state == ScoreState::Published ? std::optional(now) : std::nullopt, score.bytes});
}

AddResult SqliteScoreStore::insertRecord(const ScoreRecord& record) {
    SqliteStatement statement(
        m_writer, "INSERT INTO scores (checksum, name, author, category, file_name, state, "
                  "uploaded_ms, published_ms, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                  "ON CONFLICT (checksum) DO NOTHING");
    const ServerFileName& fileName = record.fileName;
    // The checksum, the key, is bound as text; the GBK name parts are bound as blobs.
    statement.bindText(1, fileName.checksum);
    statement.bind(2, fileName.name);
    statement.bind(3, fileName.author);
    statement.bind(4, fileName.category);
    // file_name holds the joined name, which is the value publishedBytes looks up.
    std::string joined = joinServerFileName(fileName);
    statement.bind(5, joined);
    statement.bind(6, std::int64_t{stateValue(record.state)});
    statement.bind(7, record.uploadedMs);
    // Without a publish time, parameter 8 stays unbound and is stored as NULL.
    if (record.publishedMs) {
        statement.bind(8, *record.publishedMs);
    }
    statement.bind(9, record.bytes);
    if (statement.step() != SQLITE_DONE) {
        return AddResult::Failed;
    }
    // sqlite3_changes counts only the row inserted here, not the counter update made by the
    // trigger, so a skipped duplicate reads 0.
    return sqlite3_changes(m_writer) == 1 ? AddResult::Added : AddResult::Duplicate;
}

StoreAnswer<std::vector<std::string>> SqliteScoreStore::fileNames(ScoreState state) {
    ReaderLease reader = borrowReader();
    // Newest first, with rowid breaking ties between scores stamped in the same millisecond.
    SqliteStatement query = reader.statement(state == ScoreState::Published
                                                 ? "SELECT file_name FROM scores WHERE state = 1 "
                                                   "ORDER BY published_ms DESC, rowid DESC"
                                                 : "SELECT file_name FROM scores WHERE state = 0 "
                                                   "ORDER BY uploaded_ms DESC, rowid DESC");
    StoreAnswer<std::vector<std::string>> names;
    int rc = SQLITE_ROW;
    while ((rc = query.step()) == SQLITE_ROW) {
        names.value.push_back(query.bytes(0));
    }
    // Unlike the counter's visitors, the rows read before an error are kept, with unavailable set.
    names.unavailable = rc != SQLITE_DONE;
    return names;
}

StoreAnswer<std::vector<StoredScore>> SqliteScoreStore::scores(ScoreState state) {
    ReaderLease reader = borrowReader();
    std::string sql = std::string("SELECT ") + kScoreColumns + " FROM scores WHERE state = ? " +
                      (state == ScoreState::Published ? "ORDER BY published_ms DESC, rowid DESC"
                                                      : "ORDER BY uploaded_ms DESC, rowid DESC");
    SqliteStatement query = reader.statement(sql);
    query.bind(1, std::int64_t{stateValue(state)});
    StoreAnswer<std::vector<StoredScore>> found;
    int rc = SQLITE_ROW;
    while ((rc = query.step()) == SQLITE_ROW) {
        found.value.push_back(scoreOf(query));
    }
    found.unavailable = rc != SQLITE_DONE;
    return found;
}

StoreAnswer<std::optional<std::string>>
SqliteScoreStore::publishedBytes(const std::string& fileName) {
    ReaderLease reader = borrowReader();
    // The first published score with this joined name is returned. A pending score of the same
    // name is never served.
    SqliteStatement query = reader.statement(kPublishedBytesSql);
    query.bind(1, fileName);
    int rc = query.step();
    if (rc == SQLITE_ROW) {
        return {query.bytes(0)};
    }
    // A name with no published score answers nullopt with unavailable false; a failed step sets
    // unavailable.
    return {std::nullopt, rc != SQLITE_DONE};
}

// It takes the connection as a parameter so changeScore can look up the score through the writer,
// inside its own transaction.
StoreAnswer<std::optional<StoredScore>> SqliteScoreStore::findScore(sqlite3* db,
                                                                    const std::string& checksum) {
    std::string sql = std::string("SELECT ") + kScoreColumns + " FROM scores WHERE checksum = ?";
    SqliteStatement query(db, sql.c_str());
    query.bindText(1, checksum);
    int rc = query.step();
    if (rc == SQLITE_ROW) {
        return {scoreOf(query)};
    }
    return {std::nullopt, rc != SQLITE_DONE};
}

// The lookup and the change run in one transaction, so the score returned is the row as it was
// just before the change; approve therefore returns it still marked Pending.
StoreAnswer<std::optional<StoredScore>> SqliteScoreStore::changeScore(const std::string& checksum,
                                                                      const char* statement,
                                                                      bool pendingOnly) {
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction transaction(m_writer);
    if (!transaction.open()) {
        return StoreAnswer<std::optional<StoredScore>>::failed();
    }
    StoreAnswer<std::optional<StoredScore>> found = findScore(m_writer, checksum);
    // A missing score, or with pendingOnly a score that is already published, answers nullopt and
    // changes nothing; unavailable carries a failed lookup through.
    if (!found.value || (pendingOnly && found.value->state != ScoreState::Pending)) {
        return {std::nullopt, found.unavailable};
    }
    SqliteStatement change(m_writer, statement);
    // The SQL of approve names both :now and :checksum, while the delete statements name only
    // :checksum.
    change.bind(change.parameter(":now"), systemMs());
    change.bindText(change.parameter(":checksum"), checksum);
    if (change.step() != SQLITE_DONE || !transaction.commit()) {
        return StoreAnswer<std::optional<StoredScore>>::failed();
    }
    return found;
}

StoreAnswer<std::optional<StoredScore>> SqliteScoreStore::approve(const std::string& checksum) {
    return changeScore(
        checksum, "UPDATE scores SET state = 1, published_ms = :now WHERE checksum = :checksum",
        true);
}

StoreAnswer<std::optional<StoredScore>> SqliteScoreStore::reject(const std::string& checksum) {
    return changeScore(checksum, "DELETE FROM scores WHERE checksum = :checksum", true);
}

StoreAnswer<std::optional<StoredScore>> SqliteScoreStore::remove(const std::string& checksum) {
    return changeScore(checksum, "DELETE FROM scores WHERE checksum = :checksum", false);
}

std::int64_t SqliteScoreStore::version() {
    ReaderLease reader = borrowReader();
    SqliteStatement query = reader.statement("SELECT version FROM changes WHERE id = 1");
    // -1 when the counter cannot be read. Each inserted, updated or deleted score row raises it by
    // one, so any change between two reads makes them differ.
    return query.step() == SQLITE_ROW ? query.integer(0) : -1;
}

// Pages through every row in rowid order, with the next rowid to ask for kept in next.
StoreAnswer<RecordPage> SqliteScoreStore::records(std::int64_t from, std::size_t limit) {
    ReaderLease reader = borrowReader();
    SqliteStatement query =
        reader.statement("SELECT rowid, name, author, category, checksum, state, "
                         "uploaded_ms, published_ms, bytes FROM scores "
                         "WHERE rowid >= ? ORDER BY rowid LIMIT ?");
    query.bind(1, from);
    query.bind(2, static_cast<std::int64_t>(limit));
    StoreAnswer<RecordPage> page;
    page.value.next = from;
    int rc = SQLITE_ROW;
    while ((rc = query.step()) == SQLITE_ROW) {
        page.value.records.push_back(ScoreRecord{
            ServerFileName{query.bytes(1), query.bytes(2), query.bytes(3), query.bytes(4)},
            query.integer(5) == 1 ? ScoreState::Published : ScoreState::Pending, query.integer(6),
            query.isNull(7) ? std::nullopt : std::optional(query.integer(7)), query.bytes(8)});
        // next is one past the last rowid returned, or stays at from when the page is empty.
        // Rowids can have gaps after deletes: with from 1, a limit of 2 and rowids 1 and 4, the
        // page holds both and next is 5.
        page.value.next = query.integer(0) + 1;
    }
    page.unavailable = rc != SQLITE_DONE;
    return page;
}

// Every record is inserted with its own times and state in one transaction. A checksum already
// stored is skipped, and the answer counts only the new rows. One failure answers failed before
// the commit.
StoreAnswer<std::size_t> SqliteScoreStore::restore(const std::vector<ScoreRecord>& records) {
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction transaction(m_writer);
    if (!transaction.open()) {
        return StoreAnswer<std::size_t>::failed();
    }
    std::size_t stored = 0;
    for (const ScoreRecord& record : records) {
        AddResult result = insertRecord(record);
        if (result == AddResult::Failed) {
            return StoreAnswer<std::size_t>::failed();
        }
        stored += result == AddResult::Added ? 1 : 0;
    }
    if (!transaction.commit()) {
        return StoreAnswer<std::size_t>::failed();
    }
    return {stored};
}

} // namespace tastoria::server
