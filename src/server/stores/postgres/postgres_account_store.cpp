/*
 * Implements AccountStore on the tastoria schema's accounts, sessions and sign_in_attempts tables
 * through a shared PostgresPool, with each query run as a named prepared statement. prepare
 * registers these statements on a connection so that run can call them by name. Most methods run
 * one statement. admitSignIn instead keeps one leased connection for a transaction that takes an
 * advisory lock per address, reads the recent attempts and records the new one.
 */
#include "server/stores/postgres/postgres_account_store.h"

#include <algorithm>

namespace tastoria::server {

namespace {

using Type = PostgresConnection::Type;
using Params = PostgresConnection::Params;

// A static list built on first use; each name in it is the one that run calls use.
const std::vector<PostgresStatement>& preparedStatements() {
    // pg_advisory_xact_lock is released at the end of the transaction, whether it commits or rolls
    // back. attempt_succeeded deletes every attempt sharing the address and name of the given id,
    // and session_forget's <= matches session_find's >, so a session counts as expired from
    // expires_ms on.
    static const std::vector<PostgresStatement> statements = {
        {"account_add",
         "INSERT INTO tastoria.accounts (name, password_hash, created_ms) VALUES ($1, $2, $3) "
         "ON CONFLICT (name) DO NOTHING",
         {Type::Text, Type::Text, Type::Integer}},
        // The account's sessions go with it (ON DELETE CASCADE).
        {"account_remove", "DELETE FROM tastoria.accounts WHERE name = $1", {Type::Text}},
        {"account_list", "SELECT name, created_ms FROM tastoria.accounts ORDER BY name", {}},
        {"account_hash",
         "SELECT password_hash FROM tastoria.accounts WHERE name = $1",
         {Type::Text}},
        // Attempts from one address take turns, so those running at once on several servers
        // are all counted.
        {"attempt_lock", "SELECT pg_advisory_xact_lock(7461738, hashtext($1))", {Type::Text}},
        {"attempt_recent",
         "SELECT name, at_ms FROM tastoria.sign_in_attempts WHERE address = $1 AND at_ms > $2 "
         "ORDER BY at_ms DESC",
         {Type::Text, Type::Integer}},
        {"attempt_add",
         "INSERT INTO tastoria.sign_in_attempts (address, name, at_ms) VALUES ($1, $2, $3) "
         "RETURNING id",
         {Type::Text, Type::Text, Type::Integer}},
        {"attempt_succeeded",
         "DELETE FROM tastoria.sign_in_attempts WHERE (address, name) IN "
         "(SELECT address, name FROM tastoria.sign_in_attempts WHERE id = $1)",
         {Type::Integer}},
        {"attempt_forget",
         "DELETE FROM tastoria.sign_in_attempts WHERE at_ms < $1",
         {Type::Integer}},
        {"session_start",
         "INSERT INTO tastoria.sessions (id_hash, name, csrf_token, expires_ms) "
         "VALUES ($1, $2, $3, $4)",
         {Type::Text, Type::Text, Type::Text, Type::Integer}},
        {"session_find",
         "SELECT name, csrf_token, expires_ms FROM tastoria.sessions "
         "WHERE id_hash = $1 AND expires_ms > $2",
         {Type::Text, Type::Integer}},
        {"session_end", "DELETE FROM tastoria.sessions WHERE id_hash = $1", {Type::Text}},
        {"session_forget", "DELETE FROM tastoria.sessions WHERE expires_ms <= $1", {Type::Integer}},
    };
    return statements;
}

} // namespace

PostgresAccountStore::PostgresAccountStore(std::shared_ptr<PostgresPool> pool)
    : m_pool(std::move(pool)) {}

bool PostgresAccountStore::prepare(PostgresConnection& connection) {
    return prepareStatements(connection, preparedStatements());
}

// Because of ON CONFLICT DO NOTHING, a taken name changes no row and is reported as Exists.
AccountChange PostgresAccountStore::addAccount(const std::string& name,
                                               const std::string& passwordHash,
                                               std::int64_t nowMs) {
    Params params;
    params.bytes(name).bytes(passwordHash).integer(nowMs);
    std::optional<PostgresConnection::Result> result = m_pool->run("account_add", params);
    if (!result) {
        return AccountChange::Failed;
    }
    return result->changed() == 1 ? AccountChange::Done : AccountChange::Exists;
}

// Deleting no row means that no account had this name.
AccountChange PostgresAccountStore::removeAccount(const std::string& name) {
    Params params;
    params.bytes(name);
    std::optional<PostgresConnection::Result> result = m_pool->run("account_remove", params);
    if (!result) {
        return AccountChange::Failed;
    }
    return result->changed() == 1 ? AccountChange::Done : AccountChange::Missing;
}

// The order by name is done in SQL.
StoreAnswer<std::vector<Account>> PostgresAccountStore::accounts() {
    std::optional<PostgresConnection::Result> result = m_pool->run("account_list");
    if (!result) {
        return StoreAnswer<std::vector<Account>>::failed();
    }
    StoreAnswer<std::vector<Account>> found;
    for (int row = 0; row < result->rows(); ++row) {
        found.value.push_back({result->bytes(row, 0), result->integer(row, 1)});
    }
    return found;
}

StoreAnswer<std::optional<std::string>>
PostgresAccountStore::passwordHash(const std::string& name) {
    Params params;
    params.bytes(name);
    return oneRowAnswer<std::string>(m_pool->run("account_hash", params),
                                     [](const auto& result) { return result.bytes(0, 0); });
}

// Rows come newest first. When the count of rows for this name reaches perAccount, or the row
// number reaches perAddress, the attempt is refused until that row's time plus the window. For
// example, with a window of 60000, perAddress 3 and attempts at 90000, 80000 and 70000, the third
// row refuses the attempt until 130000. A limit of 0 is never reached.
StoreAnswer<SignInAdmission> PostgresAccountStore::admitSignIn(const std::string& address,
                                                               const std::string& name,
                                                               std::int64_t nowMs,
                                                               const SignInLimits& limits) {
    using Answer = StoreAnswer<SignInAdmission>;
    // The lock and the transaction belong to one connection, so the whole check runs on this
    // single lease.
    PostgresPool::Lease connection = m_pool->acquire();
    if (!connection) {
        return Answer::failed();
    }
    PostgresTransaction transaction(*connection);
    if (!transaction.open()) {
        return Answer::failed();
    }
    Params lockParams;
    lockParams.bytes(address);
    // Makes attempts from the same address, on any server, take turns until this transaction ends.
    if (!connection->run("attempt_lock", lockParams).ok()) {
        return Answer::failed();
    }
    Params recentParams;
    // at_ms must be above nowMs minus the window, so an attempt exactly one window old no longer
    // counts.
    recentParams.bytes(address).integer(nowMs - limits.windowMs);
    PostgresConnection::Result recent = connection->run("attempt_recent", recentParams);
    if (!recent.ok()) {
        return Answer::failed();
    }
    std::int64_t forAccount = 0;
    std::int64_t retryAtMs = 0;
    for (int row = 0; row < recent.rows(); ++row) {
        const std::int64_t at = recent.integer(row, 1);
        // The limit is reached while this many attempts lie within the window; it lifts when
        // the one that reached it leaves the window.
        if (recent.bytes(row, 0) == name && ++forAccount == limits.perAccount) {
            retryAtMs = std::max(retryAtMs, at + limits.windowMs);
        }
        if (row + 1 == limits.perAddress) {
            retryAtMs = std::max(retryAtMs, at + limits.windowMs);
        }
    }
    // A refusal returns without committing, so the refused attempt is not recorded.
    if (retryAtMs > 0) {
        return {SignInAdmission{false, 0, retryAtMs}};
    }
    Params addParams;
    addParams.bytes(address).bytes(name).integer(nowMs);
    PostgresConnection::Result added = connection->run("attempt_add", addParams);
    if (!added.ok() || added.rows() != 1) {
        return Answer::failed();
    }
    // The new row's id is read before the commit; the caller passes it back to signInSucceeded.
    const std::int64_t id = added.integer(0, 0);
    if (!transaction.commit()) {
        return Answer::failed();
    }
    return {SignInAdmission{true, id, 0}};
}

// The result is ignored; if the delete fails, the attempt keeps counting as failed.
void PostgresAccountStore::signInSucceeded(std::int64_t attemptId) {
    Params params;
    params.integer(attemptId);
    m_pool->run("attempt_succeeded", params);
}

// True only when exactly one row was inserted.
bool PostgresAccountStore::startSession(const std::string& idHash, const Session& session) {
    Params params;
    params.bytes(idHash).bytes(session.name).bytes(session.csrfToken).integer(session.expiresMs);
    std::optional<PostgresConnection::Result> result = m_pool->run("session_start", params);
    return result && result->changed() == 1;
}

// expires_ms must be above nowMs, so a session expiring at exactly nowMs is no longer found.
StoreAnswer<std::optional<Session>> PostgresAccountStore::session(const std::string& idHash,
                                                                  std::int64_t nowMs) {
    Params params;
    params.bytes(idHash).integer(nowMs);
    return oneRowAnswer<Session>(m_pool->run("session_find", params), [](const auto& result) {
        return Session{result.bytes(0, 0), result.bytes(0, 1), result.integer(0, 2)};
    });
}

void PostgresAccountStore::endSession(const std::string& idHash) {
    Params params;
    params.bytes(idHash);
    m_pool->run("session_end", params);
}

// Runs two separate statements with two cutoffs: sessions expired by nowMs, and attempts older
// than attemptsBeforeMs; neither result is checked.
void PostgresAccountStore::forgetBefore(std::int64_t nowMs, std::int64_t attemptsBeforeMs) {
    Params sessions;
    sessions.integer(nowMs);
    m_pool->run("session_forget", sessions);
    Params attempts;
    attempts.integer(attemptsBeforeMs);
    m_pool->run("attempt_forget", attempts);
}

} // namespace tastoria::server
