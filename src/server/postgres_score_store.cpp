/*
 * Keeps a score server's scores in a PostgreSQL database. openWith connects once, runs the schema
 * script first when creating, and checks the store_info version row before building the pool. It
 * then hands that checked connection to the pool, which was constructed with prepareAll. Each
 * operation leases a pooled connection, runs one named prepared statement and turns the rows into
 * StoredScore or ScoreRecord values. A row trigger bumps the single counter in tastoria.changes on
 * every insert, update or delete, and version() reads that counter. addAll and restore run inside
 * the Transaction guard, so an early return rolls back everything they wrote; records pages rows
 * by seq for restore to copy in.
 */
#include "server/postgres_score_store.h"

#include <algorithm>

namespace tastoria::server {

namespace {

// Must equal the schema_version the script inserts into store_info; openWith refuses a database
// whose row holds any other value.
constexpr int kSchemaVersion = 1;
// Rows of one restoring INSERT: nine parameters each, well within a statement's 65,535.
constexpr std::size_t kRowsPerInsert = 500;

// Several servers may run init at once: the advisory lock makes them take turns, and every
// step is a no-op when done before. Text is GBK, so every name is bytea.
constexpr const char* kSchema = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(7461737);
CREATE SCHEMA IF NOT EXISTS tastoria;
CREATE TABLE IF NOT EXISTS tastoria.scores (
    checksum     text PRIMARY KEY,
    name         bytea NOT NULL,
    author       bytea NOT NULL,
    category     bytea NOT NULL,
    file_name    bytea NOT NULL,
    state        smallint NOT NULL CHECK (state IN (0, 1)),
    uploaded_ms  bigint NOT NULL,
    published_ms bigint,
    seq          bigint GENERATED ALWAYS AS IDENTITY UNIQUE,
    bytes        bytea NOT NULL
);
-- Score files compressed with lz4, where the server has it, take about as little room as with
-- the default and are written several times faster.
DO $$ BEGIN
    EXECUTE 'ALTER TABLE tastoria.scores ALTER COLUMN bytes SET COMPRESSION lz4';
EXCEPTION WHEN OTHERS THEN NULL;
END $$;
CREATE INDEX IF NOT EXISTS scores_by_file_name ON tastoria.scores (file_name);
CREATE INDEX IF NOT EXISTS scores_by_state ON tastoria.scores (state, published_ms, uploaded_ms);
CREATE TABLE IF NOT EXISTS tastoria.changes (
    id      integer PRIMARY KEY CHECK (id = 1),
    version bigint NOT NULL
);
INSERT INTO tastoria.changes VALUES (1, 0) ON CONFLICT DO NOTHING;
CREATE OR REPLACE FUNCTION tastoria.count_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE tastoria.changes SET version = version + 1 WHERE id = 1;
    RETURN NULL;
END $$;
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'scores_changed'
                   AND tgrelid = 'tastoria.scores'::regclass) THEN
        CREATE TRIGGER scores_changed AFTER INSERT OR UPDATE OR DELETE ON tastoria.scores
            FOR EACH ROW EXECUTE FUNCTION tastoria.count_change();
    END IF;
END $$;
CREATE TABLE IF NOT EXISTS tastoria.store_info (
    id             integer PRIMARY KEY CHECK (id = 1),
    schema_version integer NOT NULL
);
INSERT INTO tastoria.store_info VALUES (1, 1) ON CONFLICT DO NOTHING;
COMMIT;
)sql";

// Milliseconds since the epoch on the database's clock.
const std::string kNowMs = "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";
// scoreAt reads these columns by position: 0 to 3 become the file name parts, 4 the state and 5
// the upload time. approve's RETURNING list repeats this order.
const std::string kScoreColumns = "name, author, category, checksum, state, uploaded_ms";

using Type = PostgresConnection::Type;
using Params = PostgresConnection::Params;

// One statement for prepareAll to register: the name callers pass to run, its SQL and its
// parameter types in $-number order.
struct Prepared {
    const char* name;
    std::string sql;
    std::vector<Type> types;
};

// Built once, on first use, as a function-local static. In "add" one now_ms feeds both times, and
// published_ms stays null unless $6 is 1. ON CONFLICT DO NOTHING makes a duplicate checksum change
// zero rows. The "seq DESC" tie-break puts the later-inserted row first when timestamps are equal.
// "bytes" matches on file_name, which is not unique, hence LIMIT 1.
const std::vector<Prepared>& preparedStatements() {
    static const std::vector<Prepared> statements = {
        {"add",
         "INSERT INTO tastoria.scores (checksum, name, author, category, file_name, state, "
         "uploaded_ms, published_ms, bytes) SELECT $1, $2, $3, $4, $5, $6, now_ms, "
         "CASE WHEN $6 = 1 THEN now_ms END, $7 FROM (SELECT " +
             kNowMs + " AS now_ms) AS t ON CONFLICT (checksum) DO NOTHING",
         {Type::Text, Type::Bytes, Type::Bytes, Type::Bytes, Type::Bytes, Type::Integer,
          Type::Bytes}},
        {"names_published",
         "SELECT file_name FROM tastoria.scores WHERE state = 1 "
         "ORDER BY published_ms DESC, seq DESC",
         {}},
        {"names_pending",
         "SELECT file_name FROM tastoria.scores WHERE state = 0 "
         "ORDER BY uploaded_ms DESC, seq DESC",
         {}},
        {"scores_published",
         "SELECT " + kScoreColumns +
             " FROM tastoria.scores WHERE state = 1 "
             "ORDER BY published_ms DESC, seq DESC",
         {}},
        {"scores_pending",
         "SELECT " + kScoreColumns +
             " FROM tastoria.scores WHERE state = 0 "
             "ORDER BY uploaded_ms DESC, seq DESC",
         {}},
        {"bytes",
         "SELECT bytes FROM tastoria.scores WHERE file_name = $1 AND state = 1 LIMIT 1",
         {Type::Bytes}},
        // The score as it was found: pending.
        {"approve",
         "UPDATE tastoria.scores SET state = 1, published_ms = " + kNowMs +
             " WHERE checksum = $1 AND state = 0 "
             "RETURNING name, author, category, checksum, 0::smallint, uploaded_ms",
         {Type::Text}},
        {"reject",
         "DELETE FROM tastoria.scores WHERE checksum = $1 AND state = 0 "
         "RETURNING " +
             kScoreColumns,
         {Type::Text}},
        {"remove",
         "DELETE FROM tastoria.scores WHERE checksum = $1 RETURNING " + kScoreColumns,
         {Type::Text}},
        {"version", "SELECT version FROM tastoria.changes WHERE id = 1", {}},
        {"records",
         "SELECT seq, name, author, category, checksum, state, uploaded_ms, published_ms, bytes "
         "FROM tastoria.scores WHERE seq >= $1 ORDER BY seq LIMIT $2",
         {Type::Integer, Type::Integer}},
    };
    return statements;
}

// all_of stops at the first statement that fails to prepare, so the connection reports false
// without trying the rest. This is the setup function handed to the pool's constructor.
bool prepareAll(PostgresConnection& connection) {
    return std::all_of(
        preparedStatements().begin(), preparedStatements().end(), [&](const Prepared& statement) {
            return connection.prepare(statement.name, statement.sql.c_str(), statement.types);
        });
}

std::int64_t stateValue(ScoreState state) {
    return state == ScoreState::Published ? 1 : 0;
}

// Any value but 1 reads as Pending; the table's CHECK admits only 0 and 1.
ScoreState stateOf(std::int64_t value) {
    return value == 1 ? ScoreState::Published : ScoreState::Pending;
}

// A row read with kScoreColumns.
StoredScore scoreAt(const PostgresConnection::Result& result, int row) {
    // Columns 0 to 3 fill ServerFileName in the order name, author, category, checksum, as
    // kScoreColumns lists them.
    return StoredScore{ServerFileName{result.bytes(row, 0), result.bytes(row, 1),
                                      result.bytes(row, 2), result.bytes(row, 3)},
                       stateOf(result.integer(row, 4)), result.integer(row, 5)};
}

// Checksums are printable ASCII; anything else an operator types names no score, and must not
// reach the database as text it would refuse.
bool plainAscii(const std::string& text) {
    // Rejects spaces, control characters and every byte of 0x7F or above, whether char is signed
    // or not. An empty string passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Ends a transaction that was not committed by rolling it back.
class Transaction {
public:
    // m_open records whether BEGIN succeeded. When it failed, the destructor sends no ROLLBACK and
    // callers see open() false.
    explicit Transaction(PostgresConnection& connection)
        : m_connection(connection), m_open(connection.execute("BEGIN")) {}
    ~Transaction() {
        if (m_open) {
            m_connection.execute("ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool open() const { return m_open; }
    // m_open is cleared before COMMIT is sent, so the destructor never rolls back after a commit
    // attempt, whatever that attempt returned. Success also needs the connection to report idle
    // afterwards.
    bool commit() {
        m_open = false;
        return m_connection.execute("COMMIT") && m_connection.idle();
    }

private:
    PostgresConnection& m_connection;
    bool m_open;
};

} // namespace

PostgresScoreStore::PostgresScoreStore(const std::string& url, std::size_t connections)
    : m_pool(url, connections, prepareAll) {}

// Creating uses a single connection and runs the schema script before the version check; open
// expects the tables to be there already.
PostgresScoreStore::Opening PostgresScoreStore::create(const std::string& url) {
    return openWith(url, 1, true);
}

PostgresScoreStore::Opening PostgresScoreStore::open(const std::string& url,
                                                     std::size_t connections) {
    return openWith(url, connections, false);
}

PostgresScoreStore::Opening PostgresScoreStore::openWith(const std::string& url,
                                                         std::size_t connections, bool create) {
    // Every message below names the database by this shown form rather than by url.
    std::string shown = shownDatabaseUrl(url);
    std::string error;
    std::unique_ptr<PostgresConnection> connection = PostgresConnection::connect(url, error);
    if (!connection) {
        return {nullptr, "cannot reach the database " + shown + ": " + error};
    }
    // The script carries its own BEGIN and COMMIT, so a failure part way leaves none of its steps
    // applied.
    if (create && !connection->execute(kSchema)) {
        return {nullptr, "cannot set up the tables in " + shown + ": " + connection->error()};
    }
    PostgresConnection::Result info =
        connection->query("SELECT schema_version FROM tastoria.store_info WHERE id = 1");
    if (!info.ok()) {
        std::string code = info.errorCode();
        if (code == "42P01" || code == "3F000") { // no such table, no such schema
            return {nullptr, shown + " holds no score server tables (make them with init --store "
                                     "first)"};
        }
        return {nullptr, "cannot read " + shown + ": " + connection->error()};
    }
    // A missing row counts as another version too, as does any schema_version other than
    // kSchemaVersion.
    if (info.rows() != 1 || info.integer(0, 0) != kSchemaVersion) {
        return {nullptr, shown + " holds score server tables of another version"};
    }
    std::unique_ptr<PostgresScoreStore> store(new PostgresScoreStore(url, connections));
    // The connection that passed the checks becomes one of the pool's. If adopting fails, the new
    // store is destroyed and the pool's last error is reported.
    if (!store->m_pool.adopt(std::move(connection))) {
        return {nullptr, "cannot use the tables in " + shown + ": " + store->m_pool.lastError()};
    }
    return {std::move(store), {}};
}

AddResult PostgresScoreStore::insert(PostgresConnection& connection, const NewScore& score,
                                     ScoreState state) {
    const ServerFileName& name = score.fileName;
    // A checksum that plainAscii rejects fails here, before any statement is sent.
    if (!plainAscii(name.checksum)) {
        return AddResult::Failed;
    }
    std::string joined = joinServerFileName(name);
    Params params;
    params.bytes(name.checksum)
        .bytes(name.name)
        .bytes(name.author)
        .bytes(name.category)
        .bytes(joined)
        .integer(stateValue(state))
        .bytes(score.bytes);
    PostgresConnection::Result result = connection.run("add", params);
    if (!result.ok()) {
        return AddResult::Failed;
    }
    // One changed row means the row was inserted; zero means ON CONFLICT skipped an existing
    // checksum.
    return result.changed() == 1 ? AddResult::Added : AddResult::Duplicate;
}

AddResult PostgresScoreStore::add(const ServerFileName& fileName, const std::string& bytes,
                                  ScoreState state) {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return AddResult::Failed;
    }
    // One statement outside a transaction commits before its result comes back.
    return insert(*connection, NewScore{fileName, bytes}, state);
}

std::vector<AddResult> PostgresScoreStore::addAll(const std::vector<NewScore>& scores,
                                                  ScoreState state) {
    // Every failure path returns this vector, so callers see all or none as the interface
    // requires.
    std::vector<AddResult> failed(scores.size(), AddResult::Failed);
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return failed;
    }
    Transaction transaction(*connection);
    if (!transaction.open()) {
        return failed;
    }
    std::vector<AddResult> results;
    for (const NewScore& score : scores) {
        results.push_back(insert(*connection, score, state));
        // Returning here destroys the Transaction while it is still open, which rolls back the
        // inserts already made in this call.
        if (results.back() == AddResult::Failed) {
            return failed;
        }
    }
    // Per-score results, including Duplicate, are returned only once the commit has succeeded.
    return transaction.commit() ? results : failed;
}

StoreAnswer<std::vector<std::string>> PostgresScoreStore::fileNames(ScoreState state) {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return StoreAnswer<std::vector<std::string>>::failed();
    }
    // An empty Params, because the list statements take no parameters.
    PostgresConnection::Result result = connection->run(
        state == ScoreState::Published ? "names_published" : "names_pending", Params());
    if (!result.ok()) {
        return StoreAnswer<std::vector<std::string>>::failed();
    }
    StoreAnswer<std::vector<std::string>> names;
    names.value.reserve(static_cast<std::size_t>(result.rows()));
    for (int row = 0; row < result.rows(); ++row) {
        names.value.push_back(result.bytes(row, 0));
    }
    return names;
}

StoreAnswer<std::vector<StoredScore>> PostgresScoreStore::scores(ScoreState state) {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return StoreAnswer<std::vector<StoredScore>>::failed();
    }
    PostgresConnection::Result result = connection->run(
        state == ScoreState::Published ? "scores_published" : "scores_pending", Params());
    if (!result.ok()) {
        return StoreAnswer<std::vector<StoredScore>>::failed();
    }
    StoreAnswer<std::vector<StoredScore>> found;
    for (int row = 0; row < result.rows(); ++row) {
        found.value.push_back(scoreAt(result, row));
    }
    return found;
}

StoreAnswer<std::optional<std::string>>
PostgresScoreStore::publishedBytes(const std::string& fileName) {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return StoreAnswer<std::optional<std::string>>::failed();
    }
    Params params;
    params.bytes(fileName);
    PostgresConnection::Result result = connection->run("bytes", params);
    if (!result.ok()) {
        return StoreAnswer<std::optional<std::string>>::failed();
    }
    if (result.rows() == 0) {
        // An empty result is an answer, not a failure: the name is unknown or not yet published.
        return {std::nullopt};
    }
    return {result.bytes(0, 0)};
}

StoreAnswer<std::optional<StoredScore>>
PostgresScoreStore::changeScore(const char* statement, const std::string& checksum) {
    // A malformed checksum can name no stored score, so it answers "nothing" without leasing a
    // connection.
    if (!plainAscii(checksum)) {
        return {std::nullopt};
    }
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return StoreAnswer<std::optional<StoredScore>>::failed();
    }
    Params params;
    params.bytes(checksum);
    PostgresConnection::Result result = connection->run(statement, params);
    if (!result.ok()) {
        return StoreAnswer<std::optional<StoredScore>>::failed();
    }
    if (result.rows() == 0) {
        return {std::nullopt};
    }
    // checksum is the primary key, so each of the three statements yields at most one row. approve
    // reports state 0, the score as it was before publishing.
    return {scoreAt(result, 0)};
}

StoreAnswer<std::optional<StoredScore>> PostgresScoreStore::approve(const std::string& checksum) {
    return changeScore("approve", checksum);
}

StoreAnswer<std::optional<StoredScore>> PostgresScoreStore::reject(const std::string& checksum) {
    return changeScore("reject", checksum);
}

StoreAnswer<std::optional<StoredScore>> PostgresScoreStore::remove(const std::string& checksum) {
    return changeScore("remove", checksum);
}

// Returns -1 when no connection is available or the query does not yield exactly one row;
// ScoreServer::listReply rebuilds its cached list whenever the version is negative.
std::int64_t PostgresScoreStore::version() {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return -1;
    }
    PostgresConnection::Result result = connection->run("version", Params());
    return result.rows() == 1 ? result.integer(0, 0) : -1;
}

StoreAnswer<RecordPage> PostgresScoreStore::records(std::int64_t from, std::size_t limit) {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return StoreAnswer<RecordPage>::failed();
    }
    Params params;
    params.integer(from).integer(static_cast<std::int64_t>(limit));
    PostgresConnection::Result result = connection->run("records", params);
    if (!result.ok()) {
        return StoreAnswer<RecordPage>::failed();
    }
    StoreAnswer<RecordPage> page;
    // next starts at from, so an empty page hands back the same position. Otherwise it is the last
    // seq read plus one: from 1 with rows at seq 3 and 7 gives next 8, and gaps in seq are simply
    // passed over.
    page.value.next = from;
    for (int row = 0; row < result.rows(); ++row) {
        page.value.records.push_back(ScoreRecord{
            ServerFileName{result.bytes(row, 1), result.bytes(row, 2), result.bytes(row, 3),
                           result.bytes(row, 4)},
            stateOf(result.integer(row, 5)), result.integer(row, 6),
            result.isNull(row, 7) ? std::nullopt : std::optional(result.integer(row, 7)),
            result.bytes(row, 8)});
        page.value.next = result.integer(row, 0) + 1;
    }
    return page;
}

StoreAnswer<std::size_t> PostgresScoreStore::restore(const std::vector<ScoreRecord>& records) {
    PostgresPool::Lease connection = m_pool.acquire();
    if (!connection) {
        return StoreAnswer<std::size_t>::failed();
    }
    Transaction transaction(*connection);
    if (!transaction.open()) {
        return StoreAnswer<std::size_t>::failed();
    }
    // Many rows to a statement: a copy makes one round trip for each of them, not each score.
    std::size_t stored = 0;
    // Chunks of kRowsPerInsert rows. For example, 1,234 records give statements of 500, 500 and
    // 234 rows, each in one round trip.
    for (std::size_t first = 0; first < records.size(); first += kRowsPerInsert) {
        std::size_t end = std::min(records.size(), first + kRowsPerInsert);
        std::string sql = "INSERT INTO tastoria.scores (checksum, name, author, category, "
                          "file_name, state, uploaded_ms, published_ms, bytes) VALUES ";
        std::vector<std::string> joined;
        // Reserved to the chunk size so push_back never reallocates and moves the strings already
        // stored.
        joined.reserve(end - first);
        Params params;
        std::vector<Type> types;
        for (std::size_t i = first; i < end; ++i) {
            const ScoreRecord& record = records[i];
            const ServerFileName& name = record.fileName;
            // One bad checksum fails the whole restore; the Transaction rolls back the chunks
            // already inserted.
            if (!plainAscii(name.checksum)) {
                return StoreAnswer<std::size_t>::failed();
            }
            // n counts the parameters this statement already has, so the row at index k uses
            // $(9k+1) to $(9k+9). The second row, for example, gets $10 to $18.
            std::size_t n = types.size();
            sql += (i == first ? "(" : ", (");
            for (std::size_t column = 1; column <= 9; ++column) {
                // Appended piece by piece: GCC 12 at -O3 misreads `"$" + std::string` as an
                // overlapping copy.
                sql += '$';
                sql += std::to_string(n + column);
                sql += column < 9 ? ", " : ")";
            }
            // Matches the order the values are pushed below: checksum as text, four bytea name
            // fields, three integers, then the file bytes.
            types.insert(types.end(),
                         {Type::Text, Type::Bytes, Type::Bytes, Type::Bytes, Type::Bytes,
                          Type::Integer, Type::Integer, Type::Integer, Type::Bytes});
            joined.push_back(joinServerFileName(name));
            params.bytes(name.checksum)
                .bytes(name.name)
                .bytes(name.author)
                .bytes(name.category)
                .bytes(joined.back())
                .integer(stateValue(record.state))
                .integer(record.uploadedMs);
            // A null is pushed so the row still has exactly nine parameters.
            if (record.publishedMs) {
                params.integer(*record.publishedMs);
            } else {
                params.null();
            }
            params.bytes(record.bytes);
        }
        // Records whose checksum is already stored are skipped, so stored counts only the rows
        // actually inserted.
        sql += " ON CONFLICT (checksum) DO NOTHING";
        PostgresConnection::Result result = connection->query(sql, params, types);
        if (!result.ok()) {
            return StoreAnswer<std::size_t>::failed();
        }
        stored += static_cast<std::size_t>(result.changed());
    }
    // A failed commit reports failure even though every INSERT succeeded.
    if (!transaction.commit()) {
        return StoreAnswer<std::size_t>::failed();
    }
    return {stored};
}

} // namespace tastoria::server
