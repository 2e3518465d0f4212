#pragma once

#include "server/stores/account_store.h"
#include "server/stores/postgres/postgres_pool.h"

#include <memory>

// The moderators' accounts, sessions and sign-in attempts in a community's PostgreSQL database,
// beside its scores: a moderator signed in through one server is signed in on all of them, and
// the sign-in limits count the attempts made through every server.
namespace tastoria::server {

class PostgresAccountStore final : public AccountStore {
public:
    // On a pool whose connections prepare() has readied (PostgresStores::open makes one).
    explicit PostgresAccountStore(std::shared_ptr<PostgresPool> pool);
    // Prepares the store's statements on a new connection of the pool.
    static bool prepare(PostgresConnection& connection);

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
    std::shared_ptr<PostgresPool> m_pool;
};

} // namespace tastoria::server
