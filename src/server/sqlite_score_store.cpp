/*
 * Keeps the scores of a data folder in its scores.db through two SQLite connections: a writer
 * behind m_writerMutex for inserts and state changes, and a reader behind m_readerMutex for
 * listings, so that reads do not wait on the writer's mutex. create makes the folder and the
 * schema, open requires the file to exist, and both refuse a database whose user_version differs
 * from kSchemaVersion. Triggers add one to the single row of changes on every insert, update or
 * delete of a score, and version() reports that number so callers can tell that the lists changed.
 * approve, reject and remove share changeScore, which reads the row and applies its statement in
 * one transaction.
 */
#include "server/sqlite_score_store.h"

#include "base/paths.h"
#include "server/sqlite_statement.h"
#include "text/file_bytes.h"

#include <chrono>
#include <sqlite3.h>

namespace tastoria::server {

namespace {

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

// The order of these columns is what scoreOf reads by index: 0 to 2 the name fields, 3 the
// checksum, 4 the state, 5 uploaded_ms.
constexpr const char* kScoreColumns = "name, author, category, checksum, state, uploaded_ms";

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Maps a state to the 0 or 1 that the state column's CHECK allows: Published is 1, Pending is 0.
int stateValue(ScoreState state) {
    return state == ScoreState::Published ? 1 : 0;
}

// A row read with kScoreColumns.
StoredScore scoreOf(const SqliteStatement& row) {
    // Any state value other than 1 is read as Pending.
    return StoredScore{ServerFileName{row.bytes(0), row.bytes(1), row.bytes(2), row.bytes(3)},
                       row.integer(4) == 1 ? ScoreState::Published : ScoreState::Pending,
                       row.integer(5)};
}

int schemaVersion(sqlite3* db) {
    SqliteStatement query(db, "PRAGMA user_version");
    return query.step() == SQLITE_ROW ? static_cast<int>(query.integer(0)) : -1;
}

} // namespace

// A fixed file name inside the folder; open checks that it exists before connecting.
std::string SqliteScoreStore::databasePath(const std::string& dataFolder) {
    return dataFolder + "/scores.db";
}

// The schema uses IF NOT EXISTS and INSERT OR IGNORE, so create on a folder that already has a
// database keeps its rows and its change count.
SqliteScoreStore::Opening SqliteScoreStore::create(const std::string& dataFolder) {
    if (!ensureDirectory(dataFolder)) {
        return {nullptr, "cannot create the folder " + dataFolder};
    }
    return openFolder(dataFolder, true);
}

// Checking for the file first means a mistyped folder gives this error instead of a new empty
// database.
SqliteScoreStore::Opening SqliteScoreStore::open(const std::string& dataFolder) {
    if (!fileExists(databasePath(dataFolder))) {
        return {nullptr, dataFolder + " holds no score server data (make it with init first)"};
    }
    return openFolder(dataFolder, false);
}

// The writer is opened first with the create flag and runs the schema only when creating. The
// reader is opened with create false only after the version check, when the file is known to
// exist.
SqliteScoreStore::Opening SqliteScoreStore::openFolder(const std::string& dataFolder, bool create) {
    std::string path = databasePath(dataFolder);
    std::string error;
    SqliteConnection writer = openSqliteConnection(path, create, true, error);
    if (!writer) {
        return {nullptr, error};
    }
    if (create && !executeSql(writer.get(), kSchema)) {
        return {nullptr, "cannot set up " + path + ": " + sqlite3_errmsg(writer.get())};
    }
    // For example, a database whose user_version is 0 or 2 is refused here, whether it was just
    // opened or just created.
    if (schemaVersion(writer.get()) != kSchemaVersion) {
        return {nullptr, path + " is not a score server database of this version"};
    }
    SqliteConnection reader = openSqliteConnection(path, false, true, error);
    if (!reader) {
        return {nullptr, error};
    }
    // release() hands the raw handles to the store, whose destructor closes both of them.
    return {
        std::unique_ptr<SqliteScoreStore>(new SqliteScoreStore(reader.release(), writer.release())),
        {}};
}

SqliteScoreStore::SqliteScoreStore(sqlite3* reader, sqlite3* writer)
    : m_reader(reader), m_writer(writer) {}

// sqlite3_close_v2 defers the close of a connection until its remaining statements are finalized,
// instead of failing.
SqliteScoreStore::~SqliteScoreStore() {
    sqlite3_close_v2(m_reader);
    sqlite3_close_v2(m_writer);
}

// A single insert with no explicit transaction, so SQLite commits it on its own.
AddResult SqliteScoreStore::add(const ServerFileName& fileName, const std::string& bytes,
                                ScoreState state) {
    std::lock_guard lock(m_writerMutex);
    return insert(NewScore{fileName, bytes}, state);
}

// Duplicates do not stop the batch, but any Failed insert, or a failed begin or commit, marks
// every score Failed. For example, three scores whose second is already stored give Added,
// Duplicate, Added.
std::vector<AddResult> SqliteScoreStore::addAll(const std::vector<NewScore>& scores,
                                                ScoreState state) {
    std::lock_guard lock(m_writerMutex);
    std::vector<AddResult> results(scores.size(), AddResult::Failed);
    SqliteTransaction transaction(m_writer);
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

// ON CONFLICT DO NOTHING makes a known checksum finish with SQLITE_DONE and zero changed rows, so
// sqlite3_changes is what tells Added from Duplicate. Callers must hold m_writerMutex.
AddResult SqliteScoreStore::insert(const NewScore& score, ScoreState state) {
    SqliteStatement statement(
        m_writer, "INSERT INTO scores (checksum, name, author, category, file_name, state, "
                  "uploaded_ms, published_ms, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                  "ON CONFLICT (checksum) DO NOTHING");
    const ServerFileName& fileName = score.fileName;
    // One timestamp serves as both uploaded_ms and, for a published score, published_ms.
    std::int64_t now = nowMs();
    statement.bindText(1, fileName.checksum);
    statement.bind(2, fileName.name);
    statement.bind(3, fileName.author);
    statement.bind(4, fileName.category);
    // The file_name column holds the joined name, which is what fileNames returns and what
    // publishedBytes matches.
    std::string joined = joinServerFileName(fileName);
    statement.bind(5, joined);
    statement.bind(6, std::int64_t{stateValue(state)});
    statement.bind(7, now);
    // A pending score leaves parameter 8 unbound, and SQLite binds unbound parameters as NULL, so
    // its published_ms stays NULL until approve.
    if (state == ScoreState::Published) {
        statement.bind(8, now);
    }
    statement.bind(9, score.bytes);
    if (statement.step() != SQLITE_DONE) {
        return AddResult::Failed;
    }
    return sqlite3_changes(m_writer) == 1 ? AddResult::Added : AddResult::Duplicate;
}

// Lists the newest first, by publish time for published scores and by upload time for pending
// ones; rowid breaks ties between scores of the same millisecond.
std::vector<std::string> SqliteScoreStore::fileNames(ScoreState state) {
    std::lock_guard lock(m_readerMutex);
    SqliteStatement query(m_reader, state == ScoreState::Published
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

// Uses the same order as fileNames, so the two lists of one state line up.
std::vector<StoredScore> SqliteScoreStore::scores(ScoreState state) {
    std::lock_guard lock(m_readerMutex);
    std::string sql = std::string("SELECT ") + kScoreColumns + " FROM scores WHERE state = ? " +
                      (state == ScoreState::Published ? "ORDER BY published_ms DESC, rowid DESC"
                                                      : "ORDER BY uploaded_ms DESC, rowid DESC");
    SqliteStatement query(m_reader, sql.c_str());
    query.bind(1, std::int64_t{stateValue(state)});
    std::vector<StoredScore> found;
    while (query.step() == SQLITE_ROW) {
        found.push_back(scoreOf(query));
    }
    return found;
}

// Pending scores are never returned here; file_name is indexed but not unique, so only the first
// row found is used.
std::optional<std::string> SqliteScoreStore::publishedBytes(const std::string& fileName) {
    std::lock_guard lock(m_readerMutex);
    SqliteStatement query(m_reader, "SELECT bytes FROM scores WHERE file_name = ? AND state = 1");
    query.bind(1, fileName);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.bytes(0);
}

// Takes the connection as a parameter so that changeScore can read the row on the writer, inside
// its own transaction.
std::optional<StoredScore> SqliteScoreStore::findScore(sqlite3* db, const std::string& checksum) {
    std::string sql = std::string("SELECT ") + kScoreColumns + " FROM scores WHERE checksum = ?";
    SqliteStatement query(db, sql.c_str());
    query.bindText(1, checksum);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return scoreOf(query);
}

// Returns the score as it was before the change. It gives nothing when the checksum is unknown,
// when pendingOnly is set and the score is not pending, or when the change or the commit fails.
// Reading and changing inside one writer transaction keeps another writer from changing the row in
// between.
std::optional<StoredScore> SqliteScoreStore::changeScore(const std::string& checksum,
                                                         const char* statement, bool pendingOnly) {
    std::lock_guard lock(m_writerMutex);
    SqliteTransaction transaction(m_writer);
    if (!transaction.open()) {
        return std::nullopt;
    }
    std::optional<StoredScore> found = findScore(m_writer, checksum);
    // For example, approving a score that is already published returns nothing and leaves the row
    // as it is.
    if (!found || (pendingOnly && found->state != ScoreState::Pending)) {
        return std::nullopt;
    }
    SqliteStatement change(m_writer, statement);
    change.bind(change.parameter(":now"), nowMs());
    change.bindText(change.parameter(":checksum"), checksum);
    if (change.step() != SQLITE_DONE || !transaction.commit()) {
        return std::nullopt;
    }
    return found;
}

// Stamps published_ms with the current time and keeps uploaded_ms as it is.
std::optional<StoredScore> SqliteScoreStore::approve(const std::string& checksum) {
    return changeScore(
        checksum, "UPDATE scores SET state = 1, published_ms = :now WHERE checksum = :checksum",
        true);
}

// Limited to pending scores; remove does the same DELETE for scores in either state.
std::optional<StoredScore> SqliteScoreStore::reject(const std::string& checksum) {
    return changeScore(checksum, "DELETE FROM scores WHERE checksum = :checksum", true);
}

std::optional<StoredScore> SqliteScoreStore::remove(const std::string& checksum) {
    return changeScore(checksum, "DELETE FROM scores WHERE checksum = :checksum", false);
}

// Reads the change count that the triggers keep, through the reader; gives -1 when it cannot be
// read.
std::int64_t SqliteScoreStore::version() {
    std::lock_guard lock(m_readerMutex);
    SqliteStatement query(m_reader, "SELECT version FROM changes WHERE id = 1");
    return query.step() == SQLITE_ROW ? query.integer(0) : -1;
}

} // namespace tastoria::server
