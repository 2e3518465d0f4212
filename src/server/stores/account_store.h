#pragma once

#include "server/stores/store_answer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where the moderators' accounts are kept, with their sessions and the failed sign-ins that
// limit password guessing. The web pages and the user command reach them only through this
// interface; the stores of one server are shared by all its servers, so a session begun on one
// is known to the others and the limits count every server's attempts.
//
// Names are UTF-8. Password hashes are libsodium's Argon2id strings; session ids are never
// stored, only their hashes. Times are milliseconds since the epoch, given by the caller. Every
// operation is atomic, and a store may be shared by any number of threads.
namespace tastoria::server {

struct Account {
    std::string name;
    std::int64_t createdMs = 0;
};

struct Session {
    std::string name;      // the moderator's
    std::string csrfToken; // carried by the session's forms
    std::int64_t expiresMs = 0;
};

// The limits of sign-in attempts from one address within a window of time.
struct SignInLimits {
    std::int64_t windowMs = 0;
    std::int64_t perAccount = 0; // failed attempts for one account from the address
    std::int64_t perAddress = 0; // failed attempts for any accounts from the address
};

// Whether a sign-in attempt may check its password. An admitted attempt counts as failed until
// signInSucceeded says otherwise, so attempts running at once cannot pass the limits together.
struct SignInAdmission {
    bool admitted = false;
    std::int64_t attemptId = 0; // of an admitted attempt
    std::int64_t retryAtMs = 0; // of a refused one: when the address may try again
};

enum class AccountChange { Done, Exists, Missing, Failed };

class AccountStore {
public:
    virtual ~AccountStore() = default;

    virtual AccountChange addAccount(const std::string& name, const std::string& passwordHash,
                                     std::int64_t nowMs) = 0;
    // Removes the account and ends its sessions.
    virtual AccountChange removeAccount(const std::string& name) = 0;
    // By name.
    virtual StoreAnswer<std::vector<Account>> accounts() = 0;
    virtual StoreAnswer<std::optional<std::string>> passwordHash(const std::string& name) = 0;

    // Counts the attempt of name from address at nowMs against the limits, and records it when
    // it is admitted.
    virtual StoreAnswer<SignInAdmission> admitSignIn(const std::string& address,
                                                     const std::string& name, std::int64_t nowMs,
                                                     const SignInLimits& limits) = 0;
    // The admitted attempt was right: it and the failed attempts of the same account from the
    // same address are forgotten.
    virtual void signInSucceeded(std::int64_t attemptId) = 0;

    virtual bool startSession(const std::string& idHash, const Session& session) = 0;
    // The session with this id hash, when it has not expired at nowMs.
    virtual StoreAnswer<std::optional<Session>> session(const std::string& idHash,
                                                        std::int64_t nowMs) = 0;
    virtual void endSession(const std::string& idHash) = 0;
    // Forgets the sessions expired and the attempts older than beforeMs.
    virtual void forgetBefore(std::int64_t nowMs, std::int64_t attemptsBeforeMs) = 0;
};

} // namespace tastoria::server
