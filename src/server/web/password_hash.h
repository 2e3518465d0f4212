#pragma once

#include <optional>
#include <string>
#include <string_view>

// The moderators' passwords as Argon2id hashes (libsodium's string form, which carries its salt
// and cost), and the random tokens of sessions and forms. The cost is chosen so one check takes
// about a tenth of a second on a small server: slow for a guesser with a copy of the store, quick
// for a moderator. Thread-safe.
namespace tastoria::server::web {

class PasswordHash {
public:
    static constexpr unsigned long long kOperations = 2;
    static constexpr std::size_t kMemoryBytes = std::size_t{32} << 20;

    // Nothing when libsodium cannot start or the memory cannot be had.
    static std::optional<std::string> make(std::string_view password);
    // Whether password is the one of hash. A hash that is no such string never matches.
    static bool matches(const std::string& hash, std::string_view password);
    // Checks a password against a hash of nothing, taking the time of a real check: the answer
    // for a name without an account takes as long as a wrong password.
    static void matchNothing(std::string_view password);
};

// 32 random bytes as 43 characters of URL-safe base64; empty when there is no randomness.
std::string randomToken();
// A token's hash as 64 hexadecimal digits: what a store keeps of a session id.
std::string tokenHash(std::string_view token);
// Whether two tokens are equal, in a time that does not depend on where they differ.
bool sameToken(std::string_view a, std::string_view b);

} // namespace tastoria::server::web
