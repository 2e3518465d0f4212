/*
 * Keeps practice sessions and their runs in a SQLite file. Every call opens its own connection,
 * which sets full sync, creates any missing tables and is closed on return. record writes a
 * session row and one row per run in a single immediate transaction. sessions reads one score's
 * rows back in start order. summarise builds the session row from the runs before it is recorded.
 */
#include "app/practice_history.h"

#include "base/paths.h"

#include <memory>
#include <sqlite3.h>

namespace tastoria {
namespace {

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// Runs at every open; IF NOT EXISTS makes repeats harmless, and the index serves the per-score
// query ordered by start time. The runs key (session, pass) rejects two runs with the same pass in
// one session, which fails the whole record.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions(
    id INTEGER PRIMARY KEY,
    score TEXT NOT NULL,
    started_ms INTEGER NOT NULL,
    mode TEXT NOT NULL,
    speed INTEGER NOT NULL,
    passage_start INTEGER NOT NULL,
    passage_length INTEGER NOT NULL,
    runs INTEGER NOT NULL,
    accuracy REAL NOT NULL,
    mean_abs_offset_ms REAL NOT NULL,
    mean_offset_ms REAL NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_score ON sessions(score, started_ms);
CREATE TABLE IF NOT EXISTS runs(
    session INTEGER NOT NULL REFERENCES sessions(id),
    pass INTEGER NOT NULL,
    speed INTEGER NOT NULL,
    accuracy REAL NOT NULL,
    mean_offset_ms REAL NOT NULL,
    mean_abs_offset_ms REAL NOT NULL,
    PRIMARY KEY(session, pass));
)sql";

// Deleters for unique_ptr; unique_ptr never calls them on a null pointer.
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// A null handle means SQLite could not even allocate the connection, hence the out-of-memory text.
std::string lastError(sqlite3* db, const std::string& path) {
    return "the practice history " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// Synced in full at every commit, so a finished session survives a power cut too.
Connection open(const std::string& path, bool create, std::string& error) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // The handle is wrapped before rc is checked, because SQLite can return one even when opening
    // fails, and that handle must still be closed.
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        error = lastError(raw, path);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (sqlite3_exec(raw, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = lastError(raw, path);
        return nullptr;
    }
    return db;
}

// The return code is not kept: on failure SQLite leaves the statement null, which callers test
// before asking lastError for the message.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

// Every mode other than Rhythm is stored as "wait", and sessions maps every text other than
// "rhythm" back to Wait.
const char* modeName(PracticeMode mode) {
    return mode == PracticeMode::Rhythm ? "rhythm" : "wait";
}

} // namespace

std::string PracticeHistory::defaultPath() {
    return dataPath("practice.sqlite3");
}

PracticeHistory::PracticeHistory(std::string path) : m_path(std::move(path)) {}

PracticeSessionRecord PracticeHistory::summarise(std::int64_t startedUnixMs, PracticeMode mode,
                                                 std::size_t passageStart,
                                                 std::size_t passageLength,
                                                 const std::vector<PracticeRunResult>& runs) {
    PracticeSessionRecord record;
    record.startedUnixMs = startedUnixMs;
    record.mode = mode;
    record.passageStart = passageStart;
    record.passageLength = passageLength;
    record.runs = static_cast<int>(runs.size());
    // The session shows the last run's speed and results; with no runs, those fields keep the
    // record's defaults and runs is 0.
    if (!runs.empty()) {
        const PracticeRunResult& last = runs.back();
        record.speedPercent = last.speedPercent;
        record.accuracy = last.accuracy;
        record.meanAbsOffsetMs = last.meanAbsOffsetMs;
        record.meanOffsetMs = last.meanOffsetMs;
    }
    return record;
}

bool PracticeHistory::record(const std::string& scoreChecksum, const PracticeSessionRecord& session,
                             const std::vector<PracticeRunResult>& runs, std::string& error) {
    Connection db = open(m_path, true, error);
    if (!db) {
        return false;
    }
    // IMMEDIATE takes the write lock now, so a concurrent writer is met under the busy timeout
    // before anything is inserted.
    if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = lastError(db.get(), m_path);
        return false;
    }
    // Anything short of the commit leaves the database as it was: closing the connection with
    // the transaction open rolls it back.
    Statement insertSession = prepare(db.get(), R"sql(
        INSERT INTO sessions(score, started_ms, mode, speed, passage_start, passage_length, runs,
                             accuracy, mean_abs_offset_ms, mean_offset_ms)
        VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?))sql");
    if (!insertSession) {
        error = lastError(db.get(), m_path);
        return false;
    }
    sqlite3_stmt* s = insertSession.get();
    // TRANSIENT makes SQLite copy the checksum; the mode names are string literals and can be
    // STATIC.
    sqlite3_bind_text(s, 1, scoreChecksum.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, session.startedUnixMs);
    sqlite3_bind_text(s, 3, modeName(session.mode), -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 4, session.speedPercent);
    sqlite3_bind_int64(s, 5, static_cast<sqlite3_int64>(session.passageStart));
    sqlite3_bind_int64(s, 6, static_cast<sqlite3_int64>(session.passageLength));
    sqlite3_bind_int(s, 7, session.runs);
    sqlite3_bind_double(s, 8, session.accuracy);
    sqlite3_bind_double(s, 9, session.meanAbsOffsetMs);
    sqlite3_bind_double(s, 10, session.meanOffsetMs);
    if (sqlite3_step(s) != SQLITE_DONE) {
        error = lastError(db.get(), m_path);
        return false;
    }
    // The new session's rowid becomes the session column of each run.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db.get());
    Statement insertRun = prepare(db.get(), R"sql(
        INSERT INTO runs(session, pass, speed, accuracy, mean_offset_ms, mean_abs_offset_ms)
        VALUES(?, ?, ?, ?, ?, ?))sql");
    if (!insertRun) {
        error = lastError(db.get(), m_path);
        return false;
    }
    for (const PracticeRunResult& run : runs) {
        sqlite3_stmt* r = insertRun.get();
        // Reset rewinds the one prepared insert so it can run again; each pass rebinds all six
        // parameters.
        sqlite3_reset(r);
        sqlite3_bind_int64(r, 1, id);
        sqlite3_bind_int(r, 2, run.pass);
        sqlite3_bind_int(r, 3, run.speedPercent);
        sqlite3_bind_double(r, 4, run.accuracy);
        sqlite3_bind_double(r, 5, run.meanOffsetMs);
        sqlite3_bind_double(r, 6, run.meanAbsOffsetMs);
        if (sqlite3_step(r) != SQLITE_DONE) {
            error = lastError(db.get(), m_path);
            return false;
        }
    }
    // Finalizing both statements before COMMIT leaves none open on the connection when the
    // transaction ends.
    insertSession.reset();
    insertRun.reset();
    if (sqlite3_exec(db.get(), "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = lastError(db.get(), m_path);
        return false;
    }
    return true;
}

std::optional<std::vector<PracticeSessionRecord>>
PracticeHistory::sessions(const std::string& scoreChecksum, std::string& error) const {
    std::vector<PracticeSessionRecord> records;
    sqlite3* probe = nullptr;
    // No file yet: nothing has been practised.
    if (sqlite3_open_v2(m_path.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(probe);
        return records;
    }
    sqlite3_close(probe);
    // Opened without CREATE, yet read-write so the schema still runs: an existing file without the
    // tables gets them.
    Connection db = open(m_path, false, error);
    if (!db) {
        return std::nullopt;
    }
    Statement select = prepare(db.get(), R"sql(
        SELECT started_ms, mode, speed, passage_start, passage_length, runs, accuracy,
               mean_abs_offset_ms, mean_offset_ms
        FROM sessions WHERE score = ? ORDER BY started_ms, id)sql");
    if (!select) {
        error = lastError(db.get(), m_path);
        return std::nullopt;
    }
    sqlite3_stmt* s = select.get();
    sqlite3_bind_text(s, 1, scoreChecksum.c_str(), -1, SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    // Rows are read until a step returns no row; any end other than DONE drops the rows read so
    // far and reports the error.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        PracticeSessionRecord record;
        record.startedUnixMs = sqlite3_column_int64(s, 0);
        const unsigned char* mode = sqlite3_column_text(s, 1);
        record.mode = mode && std::string_view(reinterpret_cast<const char*>(mode)) == "rhythm"
                          ? PracticeMode::Rhythm
                          : PracticeMode::Wait;
        record.speedPercent = sqlite3_column_int(s, 2);
        record.passageStart = static_cast<std::size_t>(sqlite3_column_int64(s, 3));
        record.passageLength = static_cast<std::size_t>(sqlite3_column_int64(s, 4));
        record.runs = sqlite3_column_int(s, 5);
        record.accuracy = sqlite3_column_double(s, 6);
        record.meanAbsOffsetMs = sqlite3_column_double(s, 7);
        record.meanOffsetMs = sqlite3_column_double(s, 8);
        records.push_back(record);
    }
    if (rc != SQLITE_DONE) {
        error = lastError(db.get(), m_path);
        return std::nullopt;
    }
    return records;
}

} // namespace tastoria
