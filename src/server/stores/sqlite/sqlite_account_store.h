#pragma once

#include "server/stores/account_store.h"
#include "server/stores/sqlite/sqlite_statement.h"

#include <memory>
#include <mutex>
#include <string>

// The moderators' accounts, sessions and sign-in attempts of one data folder, in the score
// server's SQLite database beside the scores. A change of an account is written through to disk
// before it returns, so an account removed stays removed after a power cut. Sessions and
// attempts change with every sign-in and are not synced one by one (as the counter's visitors):
// a right password then costs no more disk writes than a wrong one, and a power cut may at most
// end the latest sessions or forget the latest attempts.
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
    SqliteAccountStore(SqliteConnection accounts, SqliteConnection visits)
        : m_accounts(std::move(accounts)), m_visits(std::move(visits)) {}

    SqliteConnection m_accounts; // synced with every change
    SqliteConnection m_visits;   // sessions and attempts
    std::mutex m_mutex;
};

} // namespace tastoria::server
