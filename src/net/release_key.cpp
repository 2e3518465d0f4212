/*
 * Parses minisign public key files and checks Ed25519 signatures through libsodium; its line,
 * base64 and key id helpers serve the signature parser too. parse() splits the text into lines and
 * skips an optional untrusted comment. It decodes the next line into 42 bytes and requires the
 * "Ed" tag and only empty lines after it. It then takes the id from bytes 2 to 9 and the key from
 * byte 10 on.
 */
#include "net/release_key.h"

#include <algorithm>
#include <cstdio>
#include <sodium.h>

namespace tastoria {
namespace {

constexpr std::string_view kCommentPrefix = "untrusted comment: ";
// 2 tag bytes, 8 id bytes and the 32-byte public key: 42 bytes.
constexpr std::size_t kKeyBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;

bool sodiumReady() {
    // The static local runs sodium_init once, thread-safely; if it fails, every decode and every
    // verification returns false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<std::vector<std::string_view>> textLines(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.find('\r') != std::string_view::npos) {
            return std::nullopt;
        }
        lines.push_back(line);
        // A text ending in LF stops with start equal to size, so no empty last line is added;
        // "a\n\nb" gives "a", "" and "b".
        start = end + 1;
    }
    return lines;
}

bool decodeBase64Exactly(std::string_view text, unsigned char* out, std::size_t size) {
    if (!sodiumReady() ||
        text.size() != sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL) - 1) {
        return false;
    }
    std::size_t decoded = 0;
    const char* end = nullptr;
    return sodium_base642bin(out, size, text.data(), text.size(), nullptr, &decoded, &end,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == size && end == text.data() + text.size();
}

std::uint64_t keyIdFromBytes(const unsigned char* bytes) {
    std::uint64_t id = 0;
    for (int i = 7; i >= 0; --i) {
        id = id << 8 | bytes[i];
    }
    return id;
}

std::string keyIdText(std::uint64_t id) {
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(id));
    return text;
}

std::optional<ReleaseKey> ReleaseKey::parse(std::string_view text) {
    if (text.size() > kFileLimit) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string_view>> lines = textLines(text);
    if (!lines || lines->empty()) {
        return std::nullopt;
    }
    std::size_t at = (*lines)[0].starts_with(kCommentPrefix) ? 1 : 0;
    if (at >= lines->size()) {
        return std::nullopt;
    }
    std::array<unsigned char, kKeyBytes> bytes{};
    if (!decodeBase64Exactly((*lines)[at], bytes.data(), bytes.size()) || bytes[0] != 'E' ||
        bytes[1] != 'd') {
        return std::nullopt;
    }
    for (std::size_t i = at + 1; i < lines->size(); ++i) {
        if (!(*lines)[i].empty()) {
            return std::nullopt;
        }
    }
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    std::copy(bytes.begin() + 10, bytes.end(), key.begin());
    return ReleaseKey(keyIdFromBytes(bytes.data() + 2), key);
}

bool ReleaseKey::verifies(const Signature& signature, std::string_view message) const {
    return sodiumReady() &&
           crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), m_key.data()) == 0;
}

} // namespace tastoria
