/*
 * Keeps the moderators' accounts, their sessions and the sign-in attempts in SQLite. It uses two
 * connections, both opened by openServerTables with the same schema. Account rows and account
 * removal go through m_accounts. Sessions, attempts and the rate limit go through m_visits, except
 * endSession, which deletes on m_accounts. One mutex serializes every method. Reads turn a failed
 * step into a failed StoreAnswer, while the deleting housekeeping methods ignore their step
 * results.
 */
#include "server/stores/sqlite/sqlite_account_store.h"

#include <algorithm>
#include <sqlite3.h>

namespace tastoria::server {
namespace {

// Sessions are keyed by id_hash without a rowid. sessions_by_name serves the delete by name in
// removeAccount. AUTOINCREMENT keeps attempt ids from being reused, which matters because
// signInSucceeded finds an attempt by its id.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    name          TEXT PRIMARY KEY,
    password_hash TEXT NOT NULL,
    created_ms    INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    id_hash    TEXT PRIMARY KEY,
    name       TEXT NOT NULL,
    csrf_token TEXT NOT NULL,
    expires_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_by_name ON sessions (name);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions (expires_ms);
CREATE TABLE IF NOT EXISTS sign_in_attempts (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    address TEXT NOT NULL,
    name    TEXT NOT NULL,
    at_ms   INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sign_in_attempts_by_address ON sign_in_attempts (address, at_ms);
)sql";

} // namespace

// The second connection is opened only if the first one succeeded. In either case, error holds the
// reason from whichever open failed.
SqliteAccountStore::Opening SqliteAccountStore::open(const std::string& dataFolder) {
    std::string error;
    SqliteConnection accounts = openServerTables(dataFolder, true, kSchema, error);
    SqliteConnection visits =
        accounts ? openServerTables(dataFolder, false, kSchema, error) : nullptr;
    if (!visits) {
        return {nullptr, error};
    }
    return {std::unique_ptr<SqliteAccountStore>(
                new SqliteAccountStore(std::move(accounts), std::move(visits))),
            {}};
}

// On a duplicate name, DO NOTHING still makes the step succeed, so sqlite3_changes tells the cases
// apart: 1 means Done and 0 means Exists.
AccountChange SqliteAccountStore::addAccount(const std::string& name,
                                             const std::string& passwordHash, std::int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement insert(m_accounts.get(),
                           "INSERT INTO accounts (name, password_hash, created_ms) "
                           "VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING");
    insert.bindText(1, name);
    insert.bindText(2, passwordHash);
    insert.bind(3, nowMs);
    if (insert.step() != SQLITE_DONE) {
        return AccountChange::Failed;
    }
    return sqlite3_changes(m_accounts.get()) == 1 ? AccountChange::Done : AccountChange::Exists;
}

// Deleting the account and its sessions share one transaction. If no account matched, the method
// returns Missing before the sessions are touched.
AccountChange SqliteAccountStore::removeAccount(const std::string& name) {
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_accounts.get());
    if (!transaction.open()) {
        return AccountChange::Failed;
    }
    SqliteStatement remove(m_accounts.get(), "DELETE FROM accounts WHERE name = ?");
    remove.bindText(1, name);
    if (remove.step() != SQLITE_DONE) {
        return AccountChange::Failed;
    }
    if (sqlite3_changes(m_accounts.get()) != 1) {
        return AccountChange::Missing;
    }
    SqliteStatement sessions(m_accounts.get(), "DELETE FROM sessions WHERE name = ?");
    sessions.bindText(1, name);
    if (sessions.step() != SQLITE_DONE || !transaction.commit()) {
        return AccountChange::Failed;
    }
    return AccountChange::Done;
}

// The loop stops at the first step that is not a row. Only SQLITE_DONE means the list is whole;
// any other result drops the rows read so far and fails.
StoreAnswer<std::vector<Account>> SqliteAccountStore::accounts() {
    std::lock_guard lock(m_mutex);
    SqliteStatement query(m_accounts.get(), "SELECT name, created_ms FROM accounts ORDER BY name");
    StoreAnswer<std::vector<Account>> found;
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) {
        found.value.push_back({query.bytes(0), query.integer(1)});
    }
    return step == SQLITE_DONE ? found : StoreAnswer<std::vector<Account>>::failed();
}

// When no row is found and the step finished, the answer is an empty value, not a failure; the
// failure flag is set only when the step is not SQLITE_DONE.
StoreAnswer<std::optional<std::string>> SqliteAccountStore::passwordHash(const std::string& name) {
    std::lock_guard lock(m_mutex);
    SqliteStatement query(m_accounts.get(), "SELECT password_hash FROM accounts WHERE name = ?");
    query.bindText(1, name);
    const int step = query.step();
    if (step == SQLITE_ROW) {
        return {query.bytes(0)};
    }
    return {std::nullopt, step != SQLITE_DONE};
}

StoreAnswer<SignInAdmission> SqliteAccountStore::admitSignIn(const std::string& address,
                                                             const std::string& name,
                                                             std::int64_t nowMs,
                                                             const SignInLimits& limits) {
    using Answer = StoreAnswer<SignInAdmission>;
    std::lock_guard lock(m_mutex);
    SqliteTransaction transaction(m_visits.get());
    if (!transaction.open()) {
        return Answer::failed();
    }
    SqliteStatement recent(m_visits.get(), "SELECT name, at_ms FROM sign_in_attempts "
                                           "WHERE address = ? AND at_ms > ? ORDER BY at_ms DESC");
    recent.bindText(1, address);
    recent.bind(2, nowMs - limits.windowMs);
    std::int64_t forAccount = 0;
    std::int64_t forAddress = 0;
    std::int64_t retryAtMs = 0;
    int step = SQLITE_ROW;
    // The rows come newest first. Worked example with windowMs 60000, perAccount 3 and nowMs
    // 100000: attempts for this name at 90000, 80000 and 70000 reach the limit at 70000, so
    // retryAtMs becomes 130000.
    while ((step = recent.step()) == SQLITE_ROW) {
        const std::int64_t at = recent.integer(1);
        // The limit is reached while this many attempts lie within the window; it lifts when
        // the one that reached it leaves the window.
        if (recent.bytes(0) == name && ++forAccount == limits.perAccount) {
            retryAtMs = std::max(retryAtMs, at + limits.windowMs);
        }
        if (++forAddress == limits.perAddress) {
            retryAtMs = std::max(retryAtMs, at + limits.windowMs);
        }
    }
    if (step != SQLITE_DONE) {
        return Answer::failed();
    }
    // A refused attempt is not recorded, so refusals do not extend the wait.
    if (retryAtMs > 0) {
        return {SignInAdmission{false, 0, retryAtMs}};
    }
    SqliteStatement insert(m_visits.get(),
                           "INSERT INTO sign_in_attempts (address, name, at_ms) VALUES (?, ?, ?)");
    insert.bindText(1, address);
    insert.bindText(2, name);
    insert.bind(3, nowMs);
    if (insert.step() != SQLITE_DONE) {
        return Answer::failed();
    }
    // The rowid is read on the same connection right after the insert and before the commit. The
    // caller passes it back to signInSucceeded.
    const std::int64_t id = sqlite3_last_insert_rowid(m_visits.get());
    if (!transaction.commit()) {
        return Answer::failed();
    }
    return {SignInAdmission{true, id, 0}};
}

// The method clears every attempt with the same address and name as this one, so a success resets
// that account's count from that address. Attempts with other names from the same address stay.
void SqliteAccountStore::signInSucceeded(std::int64_t attemptId) {
    std::lock_guard lock(m_mutex);
    SqliteStatement forget(m_visits.get(),
                           "DELETE FROM sign_in_attempts WHERE (address, name) IN "
                           "(SELECT address, name FROM sign_in_attempts WHERE id = ?)");
    forget.bind(1, attemptId);
    forget.step();
}

bool SqliteAccountStore::startSession(const std::string& idHash, const Session& session) {
    std::lock_guard lock(m_mutex);
    SqliteStatement insert(m_visits.get(), "INSERT INTO sessions (id_hash, name, csrf_token, "
                                           "expires_ms) VALUES (?, ?, ?, ?)");
    insert.bindText(1, idHash);
    insert.bindText(2, session.name);
    insert.bindText(3, session.csrfToken);
    insert.bind(4, session.expiresMs);
    return insert.step() == SQLITE_DONE;
}

// A session whose expires_ms is at or before nowMs is not found, although its row remains until
// forgetBefore deletes it.
StoreAnswer<std::optional<Session>> SqliteAccountStore::session(const std::string& idHash,
                                                                std::int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement query(m_visits.get(), "SELECT name, csrf_token, expires_ms FROM sessions "
                                          "WHERE id_hash = ? AND expires_ms > ?");
    query.bindText(1, idHash);
    query.bind(2, nowMs);
    const int step = query.step();
    if (step == SQLITE_ROW) {
        return {Session{query.bytes(0), query.bytes(1), query.integer(2)}};
    }
    return {std::nullopt, step != SQLITE_DONE};
}

void SqliteAccountStore::endSession(const std::string& idHash) {
    std::lock_guard lock(m_mutex);
    // A sign-out is synced: an ended session never comes back.
    SqliteStatement remove(m_accounts.get(), "DELETE FROM sessions WHERE id_hash = ?");
    remove.bindText(1, idHash);
    remove.step();
}

// Sessions are deleted with <=, the complement of the > in session(). Attempts are cut at their
// own, separate time.
void SqliteAccountStore::forgetBefore(std::int64_t nowMs, std::int64_t attemptsBeforeMs) {
    std::lock_guard lock(m_mutex);
    SqliteStatement sessions(m_visits.get(), "DELETE FROM sessions WHERE expires_ms <= ?");
    sessions.bind(1, nowMs);
    sessions.step();
    SqliteStatement attempts(m_visits.get(), "DELETE FROM sign_in_attempts WHERE at_ms < ?");
    attempts.bind(1, attemptsBeforeMs);
    attempts.step();
}

} // namespace tastoria::server
