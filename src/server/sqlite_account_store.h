#pragma once

#include "server/account_store.h"
#include "server/sqlite_statement.h"

#include <memory>
#include <mutex>
#include <string>

// The moderators' accounts, sessions and sign-in attempts of one data folder, in the score
// server's SQLite database beside the scores. Every change is written through to disk: an
// account added or removed, a session ended, stays so after a power cut.
namespace tastoria::server {

class SqliteAccountStore final : public AccountStore {
public:
    struct Opening {
        std::unique_ptr<SqliteAccountStore> store; // empty on failure
        std::string error;                         // why, for the operator (UTF-8)
    };
    // Opens the database of a folder that "tastoria-server init" has made, adding the account
    // tables when it has none yet.
    static Opening open(const std::string& dataFolder);

    AccountChange addAccount(const std::string& name, const std::string& passwordHash,
                             std::int64_t nowMs) override;
    AccountChange removeAccount(const std::string& name) override;
    StoreAnswer<std::vector<Account>> accounts() override;
    StoreAnswer<std::optional<std::string>> passwordHash(const std::string& name) override;
    StoreAnswer<SignInAdmission> admitSignIn(const std::string& address, const std::string& name,
                                             std::int64_t nowMs,
                                             const SignInLimits& limits) override;
    void signInSucceeded(std::int64_t attemptId) override;
    bool startSession(const std::string& idHash, const Session& session) override;
    StoreAnswer<std::optional<Session>> session(const std::string& idHash,
                                                std::int64_t nowMs) override;
    void endSession(const std::string& idHash) override;
    void forgetBefore(std::int64_t nowMs, std::int64_t attemptsBeforeMs) override;

private:
    explicit SqliteAccountStore(SqliteConnection db) : m_db(std::move(db)) {}

    SqliteConnection m_db;
    std::mutex m_mutex;
};

} // namespace tastoria::server
