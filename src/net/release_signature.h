#pragma once

#include "net/release_key.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tastoria {

// A release signature in minisign's signature file format, the ".minisig" file that
// `minisign -Sm ARCHIVE` writes beside the archive. Four lines, each ending in LF or CR LF (the
// last line end may be missing); nothing but line ends may follow:
//   untrusted comment: <any text>
//   <base64: algorithm "Ed" or "ED", the signing key's 8-byte id, the 64-byte signature>
//   trusted comment: <text>
//   <base64: the 64-byte global signature of the signature bytes followed by the trusted text>
// "Ed" (the legacy form) signs the file's bytes themselves; "ED" (the prehashed form, minisign's
// default) signs the 64-byte BLAKE2b hash of the file. The global signature proves that the
// trusted comment is the signer's own.
class ReleaseSignature {
public:
    // Signature files larger than this are not signature files; minisign's own are some hundred
    // bytes, its trusted comments at most 8 KB.
    static constexpr std::size_t kFileLimit = 16 * 1024;

    enum class Form {
        Legacy,    // "Ed": the signature is over the file's bytes
        Prehashed, // "ED": the signature is over the file's BLAKE2b-512 hash
    };

    // The signature in a signature file's text; nothing when the text is not such a file.
    static std::optional<ReleaseSignature> parse(std::string_view text);

    Form form() const { return m_form; }
    std::uint64_t keyId() const { return m_keyId; }
    const ReleaseKey::Signature& signature() const { return m_signature; }
    // The text after "trusted comment: ", without its line end.
    const std::string& trustedComment() const { return m_trustedComment; }
    const ReleaseKey::Signature& globalSignature() const { return m_globalSignature; }

    // What the global signature signs: the signature's 64 bytes, then the trusted comment.
    std::string globallySignedBytes() const;

private:
    ReleaseSignature() = default;

    Form m_form = Form::Prehashed;
    std::uint64_t m_keyId = 0;
    ReleaseKey::Signature m_signature{};
    std::string m_trustedComment;
    ReleaseKey::Signature m_globalSignature{};
};

} // namespace tastoria
