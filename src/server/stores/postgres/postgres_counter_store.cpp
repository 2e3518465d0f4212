/*
 * Stores the online counter's visitors in tastoria.visitors, as id and last_seen_ms rows. Most
 * methods run one statement through m_pool->run and answer failed when the pool gives no result.
 * An id that fails plainAscii is answered as unknown without querying. restoreVisitors instead
 * holds one connection and writes batched multi-row INSERTs in a single transaction. The named
 * statements must have been prepared on each pooled connection through prepare() before run can
 * find them.
 */
#include "server/stores/postgres/postgres_counter_store.h"

#include <algorithm>
#include <map>

namespace tastoria::server {

namespace {

using Type = PostgresConnection::Type;
using Params = PostgresConnection::Params;

// Rows of one restoring INSERT.
constexpr std::size_t kRowsPerInsert = 1000;

const std::vector<PostgresStatement>& preparedStatements() {
    // Built once on first call; each name is what m_pool->run is later given.
    static const std::vector<PostgresStatement> statements = {
        {"visitor_add",
         "INSERT INTO tastoria.visitors (id, last_seen_ms) VALUES ($1, $2) "
         "ON CONFLICT (id) DO NOTHING",
         {Type::Text, Type::Integer}},
        // The visitor's row only, read by its key; the time it had before comes from the FROM
        // row, which is the row as it was.
        {"visitor_seen",
         "UPDATE tastoria.visitors AS v SET last_seen_ms = $2 FROM tastoria.visitors AS o "
         "WHERE v.id = $1 AND o.id = $1 RETURNING o.last_seen_ms",
         {Type::Text, Type::Integer}},
        {"visitor_count",
         "SELECT count(*) FROM tastoria.visitors WHERE last_seen_ms >= $1",
         {Type::Integer}},
        {"visitor_forget",
         "DELETE FROM tastoria.visitors WHERE last_seen_ms < $1",
         {Type::Integer}},
        {"visitor_since",
         "SELECT id, last_seen_ms FROM tastoria.visitors WHERE last_seen_ms >= $1",
         {Type::Integer}},
    };
    return statements;
}

} // namespace

PostgresCounterStore::PostgresCounterStore(std::shared_ptr<PostgresPool> pool)
    : m_pool(std::move(pool)) {}

bool PostgresCounterStore::prepare(PostgresConnection& connection) {
    return prepareStatements(connection, preparedStatements());
}

StoreAnswer<bool> PostgresCounterStore::addVisitor(const std::string& id, std::int64_t nowMs) {
    if (!plainAscii(id)) {
        return {false};
    }
    Params params;
    params.bytes(id).integer(nowMs);
    std::optional<PostgresConnection::Result> result = m_pool->run("visitor_add", params);
    if (!result) {
        return StoreAnswer<bool>::failed();
    }
    // ON CONFLICT DO NOTHING touches no row for an id already stored, so the answer is true only
    // for a new id.
    return {result->changed() == 1};
}

StoreAnswer<std::optional<std::int64_t>> PostgresCounterStore::markSeen(const std::string& id,
                                                                        std::int64_t nowMs) {
    using Answer = StoreAnswer<std::optional<std::int64_t>>;
    if (!plainAscii(id)) {
        return {std::nullopt};
    }
    Params params;
    params.bytes(id).integer(nowMs);
    std::optional<PostgresConnection::Result> result = m_pool->run("visitor_seen", params);
    if (!result) {
        return Answer::failed();
    }
    if (result->rows() == 0) {
        return {std::nullopt};
    }
    // Gives the time the visitor had before this call. Example: a visitor last seen at 1000 and
    // marked at 5000 answers 1000, and the row then holds 5000.
    return {result->integer(0, 0)};
}

StoreAnswer<std::int64_t> PostgresCounterStore::countSince(std::int64_t sinceMs) {
    Params params;
    params.integer(sinceMs);
    std::optional<PostgresConnection::Result> result = m_pool->run("visitor_count", params);
    // count(*) gives exactly one row, so any other row count is treated as a failure.
    if (!result || result->rows() != 1) {
        return StoreAnswer<std::int64_t>::failed();
    }
    return {result->integer(0, 0)};
}

void PostgresCounterStore::forgetBefore(std::int64_t beforeMs) {
    Params params;
    params.integer(beforeMs);
    // The outcome is not checked; a failed delete leaves the old rows for a later call.
    m_pool->run("visitor_forget", params);
}

StoreAnswer<std::vector<Visitor>> PostgresCounterStore::visitors(std::int64_t sinceMs) {
    Params params;
    params.integer(sinceMs);
    // No ORDER BY, so visitors come in whatever order the database returns.
    std::optional<PostgresConnection::Result> result = m_pool->run("visitor_since", params);
    if (!result) {
        return StoreAnswer<std::vector<Visitor>>::failed();
    }
    StoreAnswer<std::vector<Visitor>> found;
    found.value.reserve(static_cast<std::size_t>(result->rows()));
    for (int row = 0; row < result->rows(); ++row) {
        found.value.push_back({result->bytes(row, 0), result->integer(row, 1)});
    }
    return found;
}

bool PostgresCounterStore::restoreVisitors(const std::vector<Visitor>& visitors) {
    // One row an id, with its latest time: one INSERT may not touch a row twice.
    std::map<std::string, std::int64_t> latest;
    for (const Visitor& visitor : visitors) {
        if (plainAscii(visitor.id)) {
            std::int64_t& time = latest.try_emplace(visitor.id, visitor.lastSeenMs).first->second;
            time = std::max(time, visitor.lastSeenMs);
        }
    }
    PostgresPool::Lease connection = m_pool->acquire();
    if (!connection) {
        return false;
    }
    // Every batch runs in this one transaction. A failed batch returns false, and the
    // transaction's destructor rolls back all earlier batches. With no ids, nothing is inserted
    // and only the commit decides the answer.
    PostgresTransaction transaction(*connection);
    if (!transaction.open()) {
        return false;
    }
    auto next = latest.begin();
    while (next != latest.end()) {
        std::string sql = "INSERT INTO tastoria.visitors (id, last_seen_ms) VALUES ";
        Params params;
        std::vector<Type> types;
        // Placeholders are numbered from types.size(): row 0 gets ($1, $2), row 1 gets ($3, $4),
        // and a full batch of 1000 rows binds 2000 parameters.
        for (std::size_t row = 0; row < kRowsPerInsert && next != latest.end(); ++row, ++next) {
            sql += row == 0 ? "($" : ", ($";
            sql += std::to_string(types.size() + 1);
            sql += ", $";
            sql += std::to_string(types.size() + 2);
            sql += ')';
            types.insert(types.end(), {Type::Text, Type::Integer});
            params.bytes(next->first).integer(next->second);
        }
        // On conflict, the row keeps the later of the stored and restored times, so a restore
        // never moves a visitor back in time.
        sql += " ON CONFLICT (id) DO UPDATE SET last_seen_ms = "
               "greatest(tastoria.visitors.last_seen_ms, excluded.last_seen_ms)";
        // Sent unprepared because the SQL text changes with the batch size. The parameters point
        // into latest's keys, which outlive the query.
        if (!connection->query(sql, params, types).ok()) {
            return false;
        }
    }
    return transaction.commit();
}

} // namespace tastoria::server
