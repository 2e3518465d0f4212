#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastoria {

// A public key that release signatures are checked with, in minisign's key file format (an
// Ed25519 key): an optional first line "untrusted comment: ..." and then one line of base64 that
// holds the algorithm "Ed", the key's 8-byte id and the 32-byte public key. Lines end in LF or
// CR LF; nothing but line ends may follow the key line. This is the file `minisign -G` writes
// as the public key (minisign.pub).
class ReleaseKey {
public:
    // Key files larger than this are not key files.
    static constexpr std::size_t kFileLimit = 4096;
    static constexpr std::size_t kSignatureBytes = 64;
    using Signature = std::array<unsigned char, kSignatureBytes>;

    // The key in a key file's text; nothing when the text is not such a key.
    static std::optional<ReleaseKey> parse(std::string_view text);

    std::uint64_t id() const { return m_id; }

    // True when signature is this key's valid Ed25519 signature of message. Safe to call from
    // any number of threads at once.
    bool verifies(const Signature& signature, std::string_view message) const;

private:
    ReleaseKey(std::uint64_t id, const std::array<unsigned char, 32>& key) : m_id(id), m_key(key) {}

    std::uint64_t m_id;
    std::array<unsigned char, 32> m_key;
};

// A key id as minisign prints it: its 8 bytes read as a little-endian number, in upper-case
// hexadecimal digits without leading zeros ("43D032020A4EB0DF", "C7039D7E70D58C8").
std::string keyIdText(std::uint64_t id);

// The key id stored in 8 bytes, little-endian, as key and signature files hold it.
std::uint64_t keyIdFromBytes(const unsigned char* bytes);

// The base64 text (standard alphabet, with padding) of exactly `size` bytes into out; false when
// the text is anything else (another length, other characters, blanks).
bool decodeBase64Exactly(std::string_view text, unsigned char* out, std::size_t size);

// The lines of a small text file, each without its LF or CR LF; a last line end adds no line.
// Nothing when the text holds a zero byte or a lone CR inside a line.
std::optional<std::vector<std::string_view>> textLines(std::string_view text);

} // namespace tastoria
