/*
 * Wraps libsodium. Each call first makes sure the library has started. Passwords go through
 * Argon2id string hashing and verification. Tokens are random bytes in URL-safe base64; they are
 * hashed with generichash to hex for storage and compared in constant time.
 */
#include "server/web/password_hash.h"

#include <array>
#include <sodium.h>

namespace tastoria::server::web {

namespace {

bool sodiumReady() {
    // A function-local static, so sodium_init runs once even when threads call at the same time; a
    // failure is remembered and every later call refuses.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<std::string> PasswordHash::make(std::string_view password) {
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (!sodiumReady() ||
        crypto_pwhash_str_alg(hash.data(), password.data(), password.size(), kOperations,
                              kMemoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(hash.data());
}

bool PasswordHash::matches(const std::string& hash, std::string_view password) {
    return sodiumReady() &&
           crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHash::matchNothing(std::string_view password) {
    // Built on the first call, which therefore pays for one extra hashing. The check's answer is
    // ignored; only the time it takes matters.
    static const std::optional<std::string> nothing = make("");
    if (nothing) {
        matches(*nothing, password);
    }
}

std::string randomToken() {
    std::array<unsigned char, 32> bytes{};
    if (!sodiumReady()) {
        return {};
    }
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)>
        text{};
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return std::string(text.data());
}

std::string tokenHash(std::string_view token) {
    std::array<unsigned char, crypto_generichash_BYTES> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    std::array<char, crypto_generichash_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return std::string(hex.data());
}

bool sameToken(std::string_view a, std::string_view b) {
    // Different lengths and empty tokens never match, so a visitor without a token cannot pass as
    // one whose token is empty.
    return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace tastoria::server::web
