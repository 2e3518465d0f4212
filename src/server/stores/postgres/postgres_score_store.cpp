/*
 * Keeps uploaded scores in tastoria.scores and moderators' actions in tastoria.review_log, through
 * statements prepared on each pooled connection. Each score is keyed by its checksum and stored
 * with state 0 for pending or 1 for published; adding a checksum already present inserts nothing.
 * The moderation statements return the affected row so callers learn what was found, and their
 * review variants write the log line in the same statement. version() counts the notifications
 * heard on a LISTEN connection kept outside the pool and merges the questions of threads asking at
 * the same moment into one round trip. records pages through every row by seq, and restore loads
 * such rows back in multi-row inserts within one transaction.
 */
#include "server/stores/postgres/postgres_score_store.h"

#include "server/stores/postgres/postgres_stores.h"

#include <algorithm>

namespace tastoria::server {

namespace {

// Rows of one restoring INSERT: nine parameters each, well within a statement's 65,535.
constexpr std::size_t kRowsPerInsert = 500;

const std::string kNowMs = kDatabaseNowMs;
// The column order scoreAt reads by index 0 to 6.
const std::string kScoreColumns =
    "name, author, category, checksum, state, uploaded_ms, published_ms";

// A moderator's change and its line of the review log in one statement, so the log holds
// exactly the changes made; $2 is the moderator. The score comes back as it was found.
std::string reviewed(std::string_view change, int action) {
    // For example, reviewed(kRejectSql, 1) deletes the pending row in changed, inserts a log line
    // with action 1 and moderator $2 for each row that changed returns, and returns that row; when
    // no row matched, changed is empty and nothing is logged.
    return "WITH changed AS (" + std::string(change) +
           "), logged AS (INSERT INTO tastoria.review_log (at_ms, moderator, action, checksum, "
           "name, author, category) SELECT " +
           kDatabaseNowMs + ", $2, " + std::to_string(action) +
           ", checksum, name, author, category FROM changed) SELECT * FROM changed";
}

using Type = PostgresConnection::Type;
using Params = PostgresConnection::Params;

// Only a pending checksum is approved; a published or unknown one matches no row, and the caller
// gets nothing.
const std::string kApproveSql = "UPDATE tastoria.scores SET state = 1, published_ms = " + kNowMs +
                                " WHERE checksum = $1 AND state = 0 RETURNING name, author, "
                                "category, checksum, 0::smallint, uploaded_ms, NULL::bigint";
// Reject deletes only a pending score, while remove below deletes one in any state.
const std::string kRejectSql =
    "DELETE FROM tastoria.scores WHERE checksum = $1 AND state = 0 RETURNING " + kScoreColumns;
const std::string kRemoveSql =
    "DELETE FROM tastoria.scores WHERE checksum = $1 RETURNING " + kScoreColumns;

// add computes the time once in a subquery, so a score added as published (state 1) gets equal
// upload and publish times, and a pending one gets a NULL publish time. The lists break time ties
// by seq, newest first.
const std::vector<PostgresStatement>& preparedStatements() {
    // bytes is limited to one row because oneRowAnswer reads only the first; review_log returns
    // the newest $1 lines by id; records pages by seq from $1.
    static const std::vector<PostgresStatement> statements = {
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
        {"approve", kApproveSql, {Type::Text}},
        {"reject", kRejectSql, {Type::Text}},
        {"remove", kRemoveSql, {Type::Text}},
        {"review_approve", reviewed(kApproveSql, 0), {Type::Text, Type::Text}},
        {"review_reject", reviewed(kRejectSql, 1), {Type::Text, Type::Text}},
        {"review_remove", reviewed(kRemoveSql, 2), {Type::Text, Type::Text}},
        {"review_log",
         "SELECT at_ms, moderator, action, name, author, category, checksum "
         "FROM tastoria.review_log ORDER BY id DESC LIMIT $1",
         {Type::Integer}},
        {"score",
         "SELECT name, author, category, checksum, state, uploaded_ms, published_ms, bytes "
         "FROM tastoria.scores WHERE checksum = $1",
         {Type::Text}},
        {"records",
         "SELECT seq, name, author, category, checksum, state, uploaded_ms, published_ms, bytes "
         "FROM tastoria.scores WHERE seq >= $1 ORDER BY seq LIMIT $2",
         {Type::Integer, Type::Integer}},
    };
    return statements;
}

// Any state but Published is stored as 0.
std::int64_t stateValue(ScoreState state) {
    return state == ScoreState::Published ? 1 : 0;
}

// Any stored value but 1 reads as Pending.
ScoreState stateOf(std::int64_t value) {
    return value == 1 ? ScoreState::Published : ScoreState::Pending;
}

// A row read with kScoreColumns.
StoredScore scoreAt(const PostgresConnection::Result& result, int row) {
    // A NULL publish time, as pending rows have, becomes an empty optional.
    return StoredScore{ServerFileName{result.bytes(row, 0), result.bytes(row, 1),
                                      result.bytes(row, 2), result.bytes(row, 3)},
                       stateOf(result.integer(row, 4)), result.integer(row, 5),
                       result.isNull(row, 6) ? std::nullopt
                                             : std::optional(result.integer(row, 6))};
}

} // namespace

PostgresScoreStore::PostgresScoreStore(std::shared_ptr<PostgresPool> pool)
    : m_pool(std::move(pool)) {}

bool PostgresScoreStore::prepare(PostgresConnection& connection) {
    return prepareStatements(connection, preparedStatements());
}

PostgresScoreStore::Opening PostgresScoreStore::create(const std::string& url) {
    // create and open differ only in the pool size and the flag handed to PostgresStores::open;
    // the error text comes back beside the store.
    PostgresStores stores = PostgresStores::open(url, 1, true);
    return {std::move(stores.scores), std::move(stores.error)};
}

PostgresScoreStore::Opening PostgresScoreStore::open(const std::string& url,
                                                     std::size_t connections) {
    PostgresStores stores = PostgresStores::open(url, connections, false);
    return {std::move(stores.scores), std::move(stores.error)};
}

AddResult PostgresScoreStore::insert(PostgresConnection& connection, const NewScore& score,
                                     ScoreState state) {
    const ServerFileName& name = score.fileName;
    // A checksum that is not plain ASCII fails without reaching the database; restore keeps the
    // same rule, so no such checksum is ever stored.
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
    // ON CONFLICT DO NOTHING changes no row for a known checksum, so 0 changed rows means
    // Duplicate.
    return result.changed() == 1 ? AddResult::Added : AddResult::Duplicate;
}

AddResult PostgresScoreStore::add(const ServerFileName& fileName, const std::string& bytes,
                                  ScoreState state) {
    PostgresPool::Lease connection = m_pool->acquire();
    if (!connection) {
        return AddResult::Failed;
    }
    // One statement outside a transaction commits before its result comes back.
    return insert(*connection, NewScore{fileName, bytes}, state);
}

std::vector<AddResult> PostgresScoreStore::addAll(const std::vector<NewScore>& scores,
                                                  ScoreState state) {
    // All or nothing: any failure answers every score with Failed, and no commit follows. With
    // three scores of which the second is a duplicate the answer is Added, Duplicate, Added; if
    // the second fails instead, all three are Failed.
    std::vector<AddResult> failed(scores.size(), AddResult::Failed);
    PostgresPool::Lease connection = m_pool->acquire();
    if (!connection) {
        return failed;
    }
    PostgresTransaction transaction(*connection);
    if (!transaction.open()) {
        return failed;
    }
    std::vector<AddResult> results;
    for (const NewScore& score : scores) {
        results.push_back(insert(*connection, score, state));
        // Duplicates do not stop the batch; only a failure does.
        if (results.back() == AddResult::Failed) {
            return failed;
        }
    }
    // An empty list still opens and commits a transaction and gives an empty answer.
    return transaction.commit() ? results : failed;
}

StoreAnswer<std::vector<std::string>> PostgresScoreStore::fileNames(ScoreState state) {
    std::optional<PostgresConnection::Result> result =
        m_pool->run(state == ScoreState::Published ? "names_published" : "names_pending");
    if (!result) {
        return StoreAnswer<std::vector<std::string>>::failed();
    }
    StoreAnswer<std::vector<std::string>> names;
    names.value.reserve(static_cast<std::size_t>(result->rows()));
    for (int row = 0; row < result->rows(); ++row) {
        names.value.push_back(result->bytes(row, 0));
    }
    return names;
}

StoreAnswer<std::vector<StoredScore>> PostgresScoreStore::scores(ScoreState state) {
    std::optional<PostgresConnection::Result> result =
        m_pool->run(state == ScoreState::Published ? "scores_published" : "scores_pending");
    if (!result) {
        return StoreAnswer<std::vector<StoredScore>>::failed();
    }
    StoreAnswer<std::vector<StoredScore>> found;
    for (int row = 0; row < result->rows(); ++row) {
        found.value.push_back(scoreAt(*result, row));
    }
    return found;
}

StoreAnswer<std::optional<std::string>>
PostgresScoreStore::publishedBytes(const std::string& fileName) {
    Params params;
    params.bytes(fileName);
    // Only published scores are served by file name.
    return oneRowAnswer<std::string>(m_pool->run("bytes", params),
                                     [](const auto& result) { return result.bytes(0, 0); });
}

StoreAnswer<std::optional<StoredScore>>
PostgresScoreStore::changeScore(const char* statement, const std::string& checksum) {
    // No stored checksum can fail plainAscii, so such input is answered as not found rather than
    // as unavailable.
    if (!plainAscii(checksum)) {
        return {std::nullopt};
    }
    Params params;
    params.bytes(checksum);
    return oneRowAnswer<StoredScore>(m_pool->run(statement, params),
                                     [](const auto& result) { return scoreAt(result, 0); });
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

StoreAnswer<std::optional<StoredScore>> PostgresScoreStore::review(const std::string& checksum,
                                                                   ReviewAction action,
                                                                   const std::string& moderator) {
    if (!plainAscii(checksum)) {
        return {std::nullopt};
    }
    Params params;
    params.bytes(checksum).bytes(moderator);
    // Any action other than Approve and Reject removes.
    const char* statement = action == ReviewAction::Approve  ? "review_approve"
                            : action == ReviewAction::Reject ? "review_reject"
                                                             : "review_remove";
    return oneRowAnswer<StoredScore>(m_pool->run(statement, params),
                                     [](const auto& result) { return scoreAt(result, 0); });
}

StoreAnswer<std::vector<ReviewRecord>> PostgresScoreStore::reviewLog(std::size_t limit) {
    Params params;
    // The newest lines first, at most limit of them.
    params.integer(static_cast<std::int64_t>(limit));
    std::optional<PostgresConnection::Result> result = m_pool->run("review_log", params);
    if (!result) {
        return StoreAnswer<std::vector<ReviewRecord>>::failed();
    }
    StoreAnswer<std::vector<ReviewRecord>> log;
    for (int row = 0; row < result->rows(); ++row) {
        // The stored action number is cast straight back, so the numbers given to reviewed must
        // stay those of the ReviewAction values.
        log.value.push_back(
            ReviewRecord{result->integer(row, 0), result->bytes(row, 1),
                         static_cast<ReviewAction>(result->integer(row, 2)),
                         ServerFileName{result->bytes(row, 3), result->bytes(row, 4),
                                        result->bytes(row, 5), result->bytes(row, 6)}});
    }
    return log;
}

StoreAnswer<std::optional<ScoreRecord>> PostgresScoreStore::score(const std::string& checksum) {
    if (!plainAscii(checksum)) {
        return {std::nullopt};
    }
    Params params;
    params.bytes(checksum);
    // The full record with its bytes, in the column order of the score statement.
    return oneRowAnswer<ScoreRecord>(m_pool->run("score", params), [](const auto& result) {
        return ScoreRecord{ServerFileName{result.bytes(0, 0), result.bytes(0, 1),
                                          result.bytes(0, 2), result.bytes(0, 3)},
                           stateOf(result.integer(0, 4)), result.integer(0, 5),
                           result.isNull(0, 6) ? std::nullopt : std::optional(result.integer(0, 6)),
                           result.bytes(0, 7)};
    });
}

// Each caller takes a ticket and returns once a round trip that began after it asked has finished.
// With A running a round trip, B and C asking meanwhile get tickets 2 and 3 and wait; when A is
// done one of them starts a single round trip covering both, because A's round trip may have
// started before their changes were committed.
std::int64_t PostgresScoreStore::version() {
    std::unique_lock lock(m_listenMutex);
    const std::uint64_t ticket = ++m_asked;
    while (m_answered < ticket) {
        if (m_asking) {
            m_heard.wait(lock);
            continue;
        }
        // A round trip started now answers every request that has asked so far.
        m_asking = true;
        // Tickets up to m_asked are covered: their callers asked before this round trip began.
        const std::uint64_t covered = m_asked;
        lock.unlock();
        const std::int64_t heard = listenRoundTrip();
        lock.lock();
        m_asking = false;
        m_answered = covered;
        // On failure m_lastVersion stays as it was and the answer is -1; the next caller tries
        // again.
        m_version = heard < 0 ? -1 : m_lastVersion += heard;
        m_heard.notify_all();
    }
    // May come from a round trip finished after this caller's own, never from an earlier one,
    // since only one runs at a time.
    return m_version;
}

std::int64_t PostgresScoreStore::listenRoundTrip() {
    // Only the thread of the running round trip gets here.
    if (!m_listener || !m_listener->usable()) {
        // A missing or broken listener is replaced by a connection outside the pool, so LISTEN
        // never holds a pooled slot.
        m_listener = m_pool->connectApart();
        if (!m_listener ||
            !m_listener->execute((std::string("LISTEN ") + kChangesChannel).c_str())) {
            m_listener.reset();
            // Without a listener the answer is -1, and the next round trip tries to connect again.
            return -1;
        }
        // Changes made while no one listened were not heard: the version moves on anyway.
        ++m_missed;
    }
    // A round trip first: a change committed before it was asked has been notified by the time
    // its answer comes, so a list asked for after a change is never the one before it.
    const int heard = m_listener->query("SELECT 1").ok() ? m_listener->takeNotifications() : -1;
    // A failed round trip drops the listener, so the next call reconnects and counts the gap as
    // missed.
    if (heard < 0) {
        m_listener.reset();
        return -1;
    }
    // A new listener that hears 2 notifications moves the version by 3; since the first call
    // always connects, the first version moves by at least 1.
    const std::int64_t moved = heard + m_missed;
    m_missed = 0;
    return moved;
}

// next is one past the last seq returned, or from itself when none came: from 1 with rows of seq 3
// and 7 gives next 8, and an empty page gives back its own from.
StoreAnswer<RecordPage> PostgresScoreStore::records(std::int64_t from, std::size_t limit) {
    Params params;
    params.integer(from).integer(static_cast<std::int64_t>(limit));
    std::optional<PostgresConnection::Result> found = m_pool->run("records", params);
    if (!found) {
        return StoreAnswer<RecordPage>::failed();
    }
    const PostgresConnection::Result& result = *found;
    StoreAnswer<RecordPage> page;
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

// One transaction for every chunk: a failure anywhere, a checksum that is not plain ASCII
// included, keeps nothing.
StoreAnswer<std::size_t> PostgresScoreStore::restore(const std::vector<ScoreRecord>& records) {
    PostgresPool::Lease connection = m_pool->acquire();
    if (!connection) {
        return StoreAnswer<std::size_t>::failed();
    }
    PostgresTransaction transaction(*connection);
    if (!transaction.open()) {
        return StoreAnswer<std::size_t>::failed();
    }
    // Many rows to a statement: a copy makes one round trip for each of them, not each score.
    std::size_t stored = 0;
    // Chunks of kRowsPerInsert: 1200 records go in three statements of 500, 500 and 200 rows.
    for (std::size_t first = 0; first < records.size(); first += kRowsPerInsert) {
        std::size_t end = std::min(records.size(), first + kRowsPerInsert);
        std::string sql = "INSERT INTO tastoria.scores (checksum, name, author, category, "
                          "file_name, state, uploaded_ms, published_ms, bytes) VALUES ";
        std::vector<std::string> joined;
        // Reserved for the chunk so push_back never reallocates and earlier strings stay where
        // they are while params is built.
        joined.reserve(end - first);
        Params params;
        std::vector<Type> types;
        for (std::size_t i = first; i < end; ++i) {
            const ScoreRecord& record = records[i];
            const ServerFileName& name = record.fileName;
            if (!plainAscii(name.checksum)) {
                return StoreAnswer<std::size_t>::failed();
            }
            // Placeholders go on from the parameters already added: the second row of a chunk has
            // n = 9 and takes $10 to $18.
            std::size_t n = types.size();
            sql += (i == first ? "(" : ", (");
            for (std::size_t column = 1; column <= 9; ++column) {
                // Appended piece by piece: GCC 12 at -O3 misreads `"$" + std::string` as an
                // overlapping copy.
                sql += '$';
                sql += std::to_string(n + column);
                sql += column < 9 ? ", " : ")";
            }
            // One type per placeholder, in the column order of the INSERT.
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
            if (record.publishedMs) {
                params.integer(*record.publishedMs);
            } else {
                params.null();
            }
            params.bytes(record.bytes);
        }
        // Checksums already present are skipped and not counted in stored.
        sql += " ON CONFLICT (checksum) DO NOTHING";
        // Sent as a one-off query with explicit types, because its text changes with the chunk
        // size.
        PostgresConnection::Result result = connection->query(sql, params, types);
        if (!result.ok()) {
            return StoreAnswer<std::size_t>::failed();
        }
        // Counts only the rows actually inserted, summed over the chunks.
        stored += static_cast<std::size_t>(result.changed());
    }
    // Nothing from any chunk is kept until this commit succeeds.
    if (!transaction.commit()) {
        return StoreAnswer<std::size_t>::failed();
    }
    return {stored};
}

} // namespace tastoria::server
